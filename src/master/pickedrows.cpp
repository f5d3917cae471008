/*
 * Turns the current row of a picker's result list into a typed PickedProduct, PickedParty or
 * PickedQuote. Each factory reads every member by column name through one RowReader. A column the
 * list lacks therefore yields an empty text or 0 instead of failing. Only the party's rate keeps
 * apart "no value" and a real number.
 */
#include "master/pickedrows.h"

#include "platform/db/dataset.h"

namespace {

// Looks the column up by name on every call and handles a missing field by returning a default.
// What a non-numeric text becomes as a number is left to the field's own conversion.
struct RowReader {
    const qdb::Dataset &list;
    QString text(const char *name) const
    {
        const qdb::Field *f = list.findField(QString::fromLatin1(name));
        return f ? f->asString() : QString();
    }
    double number(const char *name) const
    {
        const qdb::Field *f = list.findField(QString::fromLatin1(name));
        return f ? f->asDouble() : 0.0;
    }
    // Unlike number, both a null field and an absent column give nullopt. A stored 0 therefore
    // stays distinct from no value at all.
    std::optional<double> optionalNumber(const char *name) const
    {
        const qdb::Field *f = list.findField(QString::fromLatin1(name));
        return f && !f->isNull() ? std::optional<double>(f->asDouble()) : std::nullopt;
    }
};

} // namespace

// Reads the fields of the dataset as it stands, so placing it on the wanted row is the caller's
// part before calling.
PickedProduct PickedProduct::fromCurrentRow(const qdb::Dataset &list)
{
    const RowReader r{list};
    PickedProduct p;
    p.number = r.text("item_no");
    p.name = r.text("item_name");
    p.brand = r.text("item_label");
    p.category = r.text("item_cat");
    p.subCategory = r.text("item_cat1");
    p.unit = r.text("item_ps");
    p.listPrice = r.number("item_p0");
    p.levelPrice1 = r.number("item_p1");
    p.levelPrice2 = r.number("item_p2");
    p.levelPrice3 = r.number("item_p3");
    p.levelPrice4 = r.number("item_p4");
    p.spareNumber = r.number("item_p5");
    p.specialPrice = r.number("item_pt");
    p.cost = r.number("item_cost");
    p.picture = r.text("item_pic");
    p.specialInForce = r.text("item_pts");
    p.onSale = r.text("item_open");
    p.spare1 = r.text("item_s1");
    p.spare2 = r.text("item_s2");
    p.remarks = r.text("item_s3");
    return p;
}

PickedParty PickedParty::fromCurrentRow(const qdb::Dataset &list)
{
    const RowReader r{list};
    PickedParty p;
    p.number = r.text("cus_no");
    p.fullName = r.text("cus_fname");
    p.contact = r.text("cus_att");
    p.phone1 = r.text("cus_tel1");
    p.fax = r.text("cus_fax");
    p.address = r.text("cus_add");
    p.shortName = r.text("cus_name");
    p.phone2 = r.text("cus_tel2");
    p.taxNumber = r.text("cus_inv");
    p.title = r.text("cus_title");
    p.mail = r.text("cus_mail");
    p.level = r.text("cus_level");
    p.company = r.text("comp");
    p.partyType = r.text("cus_type");
    p.date = r.text("cus_date");
    p.web = r.text("cus_web");
    p.area = r.text("cus_area");
    p.salesman = r.text("cus_sale");
    p.address2 = r.text("cus_add1");
    p.anniversary = r.text("cus_mery");
    p.birthday = r.text("cus_birth");
    p.mobile = r.text("cus_moible");
    p.note = r.text("cus_text");
    // The one optional member: a null or absent cus_rate leaves it empty instead of 0.
    p.rate = r.optionalNumber("cus_rate");
    return p;
}

PickedQuote PickedQuote::fromCurrentRow(const qdb::Dataset &list)
{
    const RowReader r{list};
    PickedQuote q;
    q.company = r.text("comp");
    q.productNumber = r.text("item_no");
    q.row = r.text("sn");
    q.unit = r.text("item_ps");
    q.price = r.number("item_p");
    q.supplierNumber = r.text("cus_no");
    q.supplierName = r.text("cus_name");
    q.partyType = r.text("cus_type");
    q.remark = r.text("item_memo");
    q.quoteDate = r.text("cus_date");
    q.isDefault = r.text("cus_main");
    q.currency = r.text("item_cash");
    return q;
}
