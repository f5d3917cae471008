-- Repair-order headers: one row per order, numbered like the documents.
create table service_m (
  comp text default '' not null,
  ser_no text default '' not null,
  ser_date text default '',
  ser_ip text default '',
  ser_name text default '',
  ser_sname text default '',
  ser_att text default '',
  ser_tel1 text default '',
  ser_mobile text default '',
  ser_mail text default '',
  ser_add text default '',
  ser_invname text default '',
  ser_ivno text default '',
  ser_invtype text default '',
  ser_rate double precision,
  ser_cash text default '',
  ser_cash1 double precision,
  ser_store text default '',
  ser_itemno text default '',
  ser_itemname text default '',
  ser_itemlabel text default '',
  ser_itemsn text default '',
  ser_memo text default '',
  ser_user text default '',
  ser_sum double precision,
  ser_text double precision,
  ser_total double precision,
  ser_re double precision,
  ser_ar double precision,
  ser_save text default '',
  ser_savetime text default '',
  ser_lock text default '',
  ser_locktime text default '',
  finc_no text default '',
  ser_card text default '',
  ser_cardno text default '',
  primary key (comp, ser_no)
);
create index service_m_date on service_m (comp, ser_date);

-- Services charged on a repair order, one row per line (renumbered "001".. by
-- every save, so rows are written by their row id).
create table service_item (
  qrowid QROWID,
  comp text default '',
  ser_no text default '',
  sn text default '',
  ser_date text default '',
  item_cat text default '',
  item_name text default '',
  item_p double precision
);
create index service_item_order on service_item (comp, ser_no);

-- The progress log of a repair order.
create table service_his (
  qrowid QROWID,
  comp text default '',
  ser_no text default '',
  sn text default '',
  ser_date text default '',
  item_state text default '',
  item_memo text default '',
  item_user text default ''
);
create index service_his_order on service_his (comp, ser_no);

-- The repair catalogue: the services an order can charge, per company.
-- Nothing makes category and item unique; the first row found is taken.
create table service_list (
  qrowid QROWID,
  comp text default '',
  item_cat text default '',
  item_name text default '',
  item_p double precision,
  sn text default ''
);
create index service_list_cat on service_list (comp, item_cat, item_name);
