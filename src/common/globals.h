#pragma once

// The login state and the hand-over variables that every window reads. The
// main window fills the login state once at start-up; a window that opens
// another sets the hand-over variables before creating it.

#include <QString>

// --- link file (read at start-up)
extern QString link_kind, link_server, link_database, link_user, link_password;
extern QString link_pic_path, link_mdb_path, link_line;

// --- login state
extern QString main_comp; // company name: every query filters on it
extern QString main_user_no;
extern QString main_user_name;
extern QString main_user_store; // login warehouse
extern QString login_user_no;   // user number of the last successful login
extern QString main_app_path;   // program folder (the current directory at start), no trailing separator
extern QString main_qty_mask, main_price_mask, main_amt_mask; // display masks
extern QString main_qty_fmt, main_price_fmt, main_amt_fmt;    // "%.0f" .. "%.4f"
extern QString main_fin_mask;                                 // "#,##0" or "0"
extern QString main_tax_rate;                                 // "0.05"
extern QString main_cost_method;                              // "1" last purchase price, "2" moving average
extern QString main_no_prefix;                                // first character group of document numbers
extern QString main_below_cost, main_below_stock;             // "Y"/"N"
extern QString main_price_order;                              // "1" when missing
extern QString main_item_barcode, main_spec_barcode;
extern unsigned main_title_color, main_label_color, main_panel_color; // $BBGGRR
extern QString main_home_form;                                        // Name of the home page
extern QString main_user_ip;       // this computer's first IPv4 address (login record)
extern QString main_user_computer; // this computer's name (login record)

// --- rights of the window being opened (Checkright)
extern bool main_u_add, main_u_save, main_u_delete, main_u_ptint, main_u_lock, main_u_cost;

// --- hand-over between windows
extern QString main_form_name;
extern QString main_u_prog;
extern QString main_stock_type;
extern QString main_stock_no;
extern QString main_cus_type; // "C" customer, "S" supplier
extern QString main_cusinput_type;
extern QString main_item_no;
extern QString main_ref_no;
extern QString main_item_sp, main_item_sp1; // colour and size of a line
extern QString main_stock_store;
extern QString main_stock_ip;

namespace quelt {
/// Empties every login, rights and hand-over variable (tests start clean).
void resetGlobals();

/// The rights a window was opened with. A window takes them from the
/// rights check when it is made and keeps them: opening another window
/// with other rights does not change its buttons.
struct Rights {
    bool add = false, save = false, remove = false, print = false, approve = false, cost = false;
    /// The rights the last rights check set (main_u_add, ...).
    static Rights current();
    static Rights all() { return {true, true, true, true, true, true}; }
    /// Without the cost right a cost field is shown nowhere (grids, edits,
    /// exports, layouts).
    bool hidesField(const QString &field) const { return !cost && isCostField(field); }
    /// A field that holds a cost: the product's cost `item_cost` (on lines
    /// and components too) and manufacturing cost `item_mcost`.
    static bool isCostField(const QString &field);
};
} // namespace quelt
