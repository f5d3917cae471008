-- Products, their detail lists and bills of materials.

-- One row per product of a company.
create table item (
  comp text default '' not null,
  item_no text default '' not null,
  item_name text default '',
  item_label text default '',
  item_cat text default '',
  item_cat1 text default '',
  item_ps text default '',
  item_p0 double precision,
  item_p1 double precision,
  item_p2 double precision,
  item_p3 double precision,
  item_p4 double precision,
  item_pt double precision,
  item_pts text default '',
  item_cost double precision,
  item_mcost double precision,
  item_pic text default '',
  item_pic2 text default '',
  item_pic3 text default '',
  item_pic4 text default '',
  item_pic5 text default '',
  item_date text default '',
  item_chtime text default '',
  item_open text default '',
  item_s3 text default '',
  item_web text default '',
  item_memo text default '',
  item_s1 text default '',
  item_s2 text default '',
  item_p5 double precision,
  item_p6 integer,
  primary key (comp, item_no)
);
create index item_cat on item (comp, item_cat);

-- The detail lists below are renumbered at every save of the product and
-- may repeat an entry, so their rows are kept by the hidden row id.

-- Colours of a product.
create table item_type1 (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  item_type text default '',
  sn text default ''
);
create index item_type1_item on item_type1 (comp, item_no);

-- Sizes of a product.
create table item_type2 (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  item_type text default '',
  sn text default ''
);
create index item_type2_item on item_type2 (comp, item_no);

-- Storage bin and safety stock of a product per warehouse (not the stock).
create table item_store (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  sn text default '',
  store_no text default '',
  area text default '',
  item_stock double precision
);
-- A product's bins in a warehouse in their order: a line entry's first bin
-- is read from the index, no sort.
create index item_store_item on item_store (comp, item_no, store_no, sn);

-- Description lines of a product.
create table item_spec (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  sn text default '',
  spec_type text default '',
  spec_memo text default ''
);
create index item_spec_item on item_spec (comp, item_no);

-- Supplier quotes of a product.
create table item_sup (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  sn text default '',
  cus_main text default '',
  cus_date text default '',
  cus_no text default '',
  cus_name text default '',
  item_ps text default '',
  item_cash text default '',
  item_p double precision,
  item_memo text default '',
  cus_type text default ''
);
create index item_sup_item on item_sup (comp, item_no);

-- Custom fields of a product.
create table item_def (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  sn text default '',
  def_name text default '',
  def_text text default ''
);
create index item_def_item on item_def (comp, item_no);

-- Conversions between a larger unit and the product's unit.
create table item_ps (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  item_ps1 text default '',
  item_psnum double precision,
  item_ps text default '',
  item_p double precision,
  sn integer
);
create index item_ps_item on item_ps (comp, item_no);

-- Bill of materials: each component once per parent product.
create table item_bom (
  comp text default '' not null,
  item_no text default '' not null,
  item_ano text default '' not null,
  item_name text default '',
  item_q double precision,
  item_ps text default '',
  item_cost double precision,
  item_memo text default '',
  item_type text default '',
  primary key (comp, item_no, item_ano)
);
create index item_bom_component on item_bom (comp, item_ano);
