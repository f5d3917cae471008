#pragma once

// What the product, party and supplier-quote pickers hand back: one row of
// the picker's result list, typed. A column the list does not hold stays
// empty (0 for numbers). The column each member comes from is noted.
//
//   for (const PickedProduct &p : ProductBrowser::pickMany(this))
//       addLine(p.number, p.name, p.unit, p.listPrice);

#include <QString>

#include <optional>

namespace qdb {
class Dataset;
}

struct PickedProduct {
    QString number;                                                            // item_no
    QString name;                                                              // item_name
    QString brand;                                                             // item_label
    QString category;                                                          // item_cat
    QString subCategory;                                                       // item_cat1
    QString unit;                                                              // item_ps
    double listPrice = 0;                                                      // item_p0
    double levelPrice1 = 0, levelPrice2 = 0, levelPrice3 = 0, levelPrice4 = 0; // item_p1 .. item_p4
    double spareNumber = 0;                                                    // item_p5
    double specialPrice = 0;                                                   // item_pt
    double cost = 0;                                                           // item_cost
    QString picture;                                                           // item_pic
    QString specialInForce;                                                    // item_pts, "Y"/"N"
    QString onSale;                                                            // item_open, "Y"/"N"
    QString spare1, spare2;                                                    // item_s1, item_s2
    QString remarks;                                                           // item_s3

    static PickedProduct fromCurrentRow(const qdb::Dataset &list);
};

struct PickedParty {
    QString number;             // cus_no
    QString fullName;           // cus_fname
    QString contact;            // cus_att
    QString phone1;             // cus_tel1
    QString fax;                // cus_fax
    QString address;            // cus_add
    QString shortName;          // cus_name
    QString phone2;             // cus_tel2
    QString taxNumber;          // cus_inv
    QString title;              // cus_title
    QString mail;               // cus_mail
    QString level;              // cus_level
    QString company;            // comp
    QString partyType;          // cus_type, "C"/"S"
    QString date;               // cus_date
    QString web;                // cus_web
    QString area;               // cus_area
    QString salesman;           // cus_sale
    QString address2;           // cus_add1
    QString anniversary;        // cus_mery
    QString birthday;           // cus_birth
    QString mobile;             // cus_moible
    QString note;               // cus_text
    std::optional<double> rate; // cus_rate; none when empty (the company's rate applies)

    static PickedParty fromCurrentRow(const qdb::Dataset &list);
};

struct PickedQuote {
    QString company;        // comp
    QString productNumber;  // item_no
    QString row;            // sn
    QString unit;           // item_ps
    double price = 0;       // item_p
    QString supplierNumber; // cus_no
    QString supplierName;   // cus_name
    QString partyType;      // cus_type
    QString remark;         // item_memo
    QString quoteDate;      // cus_date
    QString isDefault;      // cus_main, "Y"/"N"
    QString currency;       // item_cash

    static PickedQuote fromCurrentRow(const qdb::Dataset &list);
};
