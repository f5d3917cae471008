-- Uniform invoices: the number rolls of each two-month period and kind,
-- the invoice issued for a document, and the register of invoices issued
-- and received.

-- One row per invoice number of a roll. A number is unique within its
-- company, kind, year and period, so two runs can never write it twice.
create table inv_set (
  qrowid QROWID,
  comp text default '' not null,
  inv_type text default '',
  stock_type text default '',
  inv_year text default '',
  inv_mon text default '',
  inv_date text default '',
  inv_no text default '',
  inv_memo text default ''
);
create unique index inv_set_number on inv_set (comp, inv_type, inv_year, inv_mon, inv_no) where inv_no <> '';
create index inv_set_memo on inv_set (comp, inv_memo);

-- The invoice of one document (company, kind and number).
create table inv_m (
  inv_type text default '',
  inv_sum double precision,
  inv_text double precision,
  inv_total double precision,
  inv_no text default '',
  inv_date text default '',
  inv_mon text default '',
  ivn_cat text default '',
  inv_title text default '',
  inv_invno text default '',
  inv_stocktype text default '' not null,
  inv_cus text default '',
  comp text default '' not null,
  stock_no text default '' not null,
  inv_add text default '',
  inv_tel text default '',
  stock_item text default '',
  stock_num double precision,
  stock_p double precision,
  inv_memo text default '',
  primary key (comp, inv_stocktype, stock_no)
);

-- The register of invoices issued ("銷") and received ("進"); dates are
-- Taiwanese "yyy/mm/dd" text.
create table inv (
  qrowid QROWID,
  inv_st text default '',
  inv_type text default '',
  inv_no text default '',
  inv_dat text default '',
  cus_no text default '',
  cus_inv text default '',
  cus_title text default '',
  inv_amou integer,
  inv_tax integer,
  inv_total integer,
  inv_comp text default '',
  inv_sn integer,
  comp text default '' not null,
  inv_cus text default '',
  inv_source text default ''
);
create index inv_register on inv (comp, inv_dat, inv_no);
