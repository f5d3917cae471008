/*
 * Registers "cushis" as a party hand-over report built from the contact statistics definition and
 * its fields.
 */
#include "service/contactstatisticsreport.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ContactStatisticsReport, "cushis");

ContactStatisticsReport::ContactStatisticsReport(QWidget *owner)
    : PartyHandOverReport(quelt::contactStatisticsDefinition(), quelt::contactStatisticsFields(), owner)
{}
