/*
 * Defines the program-wide link, login, rights and hand-over variables declared in the header,
 * with the start-up colours. resetGlobals returns them to empty text, false rights and those same
 * colours. Rights::current takes a snapshot of the rights flags.
 */
#include "common/globals.h"

QString link_kind, link_server, link_database, link_user, link_password;
QString link_pic_path, link_mdb_path, link_line;

QString main_comp, main_user_no, main_user_name, main_user_store, login_user_no, main_app_path;
QString main_qty_mask, main_price_mask, main_amt_mask;
QString main_qty_fmt, main_price_fmt, main_amt_fmt;
QString main_fin_mask, main_tax_rate, main_cost_method, main_no_prefix;
QString main_below_cost, main_below_stock, main_price_order;
QString main_item_barcode, main_spec_barcode;
// Colours are $BBGGRR; resetGlobals repeats these values and must be kept in step.
unsigned main_title_color = 0xF0CAA6, main_label_color = 0xF0CAA6, main_panel_color = 0xC0DCC0;
QString main_home_form;
QString main_user_ip, main_user_computer;

bool main_u_add, main_u_save, main_u_delete, main_u_ptint, main_u_lock, main_u_cost;

QString main_form_name, main_u_prog, main_stock_type, main_stock_no, main_cus_type;
QString main_cusinput_type, main_item_no, main_ref_no, main_stock_store, main_stock_ip;
QString main_item_sp, main_item_sp1;

namespace quelt {

void resetGlobals()
{
    // Every QString global must appear in this list, or it keeps its value across a reset.
    for (QString *s :
         {&link_kind,        &link_server,        &link_database,      &link_user,         &link_password,
          &link_pic_path,    &link_mdb_path,      &link_line,          &main_comp,         &main_user_no,
          &main_user_name,   &main_user_store,    &login_user_no,      &main_app_path,     &main_qty_mask,
          &main_price_mask,  &main_amt_mask,      &main_qty_fmt,       &main_price_fmt,    &main_amt_fmt,
          &main_fin_mask,    &main_tax_rate,      &main_cost_method,   &main_no_prefix,    &main_below_cost,
          &main_below_stock, &main_price_order,   &main_item_barcode,  &main_spec_barcode, &main_home_form,
          &main_user_ip,     &main_user_computer, &main_form_name,     &main_u_prog,       &main_stock_type,
          &main_stock_no,    &main_cus_type,      &main_cusinput_type, &main_item_no,      &main_ref_no,
          &main_stock_store, &main_stock_ip,      &main_item_sp,       &main_item_sp1})
        s->clear();
    main_title_color = main_label_color = 0xF0CAA6;
    main_panel_color = 0xC0DCC0;
    // After a reset no window has any right until the next rights check.
    main_u_add = main_u_save = main_u_delete = main_u_ptint = main_u_lock = main_u_cost = false;
}

} // namespace quelt

namespace quelt {

bool Rights::isCostField(const QString &field)
{
    // Case is ignored, so "ITEM_COST" is a cost field too.
    return field.compare(QLatin1String("item_cost"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("item_mcost"), Qt::CaseInsensitive) == 0;
}

Rights Rights::current()
{
    // The order follows the Rights fields: main_u_lock becomes approve, and main_u_ptint becomes
    // print.
    return {main_u_add, main_u_save, main_u_delete, main_u_ptint, main_u_lock, main_u_cost};
}

} // namespace quelt
