/*
 * Registers the customer query report under the window name "chislist" and builds it from the
 * customer query definition and fields.
 */
#include "service/customerqueryreport.h"

#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CustomerQueryReport, "chislist");

CustomerQueryReport::CustomerQueryReport(QWidget *owner)
    : PartyHandOverReport(quelt::customerQueryDefinition(), quelt::customerQueryFields(), owner)
{}
