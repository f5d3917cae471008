-- Business documents of every kind: headers, lines, payments taken on them,
-- component lines, line descriptions, serial numbers and attached files.
-- A document is (comp, stock_type, stock_no); stock on hand is the sum of
-- stock_item.stock_num and is never stored.

-- Document headers.
create table stock_m (
  comp text default '' not null,
  stock_type text default '' not null,
  stock_no text default '' not null,
  stock_date text default '',
  stock_acctmon text default '',
  rec_type text default '',
  stock_ip text default '',
  stock_name text default '',
  stock_sname text default '',
  stock_tel1 text default '',
  stock_tel2 text default '',
  stock_mobile text default '',
  stock_fax text default '',
  stock_add text default '',
  stock_add1 text default '',
  stock_att text default '',
  stock_reatt text default '',
  stock_retel text default '',
  stock_invname text default '',
  stock_title text default '',
  stock_invtype text default '',
  stock_invtype1 text default '',
  stock_ivno text default '',
  stock_invdate text default '',
  stock_rate double precision,
  stock_store text default '',
  stock_store1 text default '',
  stock_sale text default '',
  stock_cash text default '',
  stock_cash1 double precision,
  stock_cuslevel text default '',
  stock_rectype text default '',
  stock_pay text default '',
  stock_project text default '',
  stock_dis double precision,
  stock_sum double precision,
  stock_text double precision,
  stock_option double precision,
  stock_total double precision,
  stock_ms double precision,
  stock_acct double precision,
  stock_re double precision,
  stock_re1 double precision,
  stock_re2 double precision,
  stock_ar double precision,
  total_ar double precision,
  acct_type text default '',
  acct_style text default '',
  acct_no text default '',
  finc_no text default '',
  stock_express text default '',
  stock_exatt text default '',
  stock_extel text default '',
  stock_exps text default '',
  stock_expno text default '',
  stock_out text default '',
  stock_memo1 text default '',
  stock_memo2 text default '',
  stock_memo3 text default '',
  stock_save text default '',
  stock_savetime text default '',
  stock_ch text default '',
  stock_chtime text default '',
  stock_lock text default '',
  stock_locktime text default '',
  stock_date1 text default '',
  stock_part text default '',
  stock_excost integer,
  stock_costar integer,
  stock_costacct integer,
  stock_exitem text default '',
  stock_card text default '',
  stock_cardno text default '',
  stock_mail text default '',
  stock_send text default '',
  stock_price text default '',
  stock_accttype text default '',
  stock_cuip text default '',
  stock_cuno text default '',
  stock_cuname text default '',
  primary key (comp, stock_type, stock_no)
);
create index stock_m_no on stock_m (stock_no);
create index stock_m_date on stock_m (comp, stock_type, stock_date);
create index stock_m_party on stock_m (comp, stock_ip);

-- Document lines. Lines are renumbered at every save and the two lines of a
-- transfer share their number, so rows are kept by the hidden row id.
create table stock_item (
  qrowid QROWID,
  comp text default '',
  stock_type text default '',
  stock_no text default '',
  stock_sn text default '',
  rec_type text default '',
  stock_date text default '',
  stock_ip text default '',
  stock_store text default '',
  stock_area text default '',
  stock_area1 text default '',
  item_no text default '',
  item_name text default '',
  item_sp text default '',
  item_sp1 text default '',
  item_part text default '',
  item_ps text default '',
  item_q double precision,
  item_p0 double precision,
  item_dis integer,
  item_p double precision,
  item_ms double precision,
  item_K double precision,
  item_H double precision,
  item_q2 double precision,
  item_s double precision,
  stock_num double precision,
  stock_acct double precision,
  item_cost double precision,
  item_cash text default '',
  item_cash1 text default '',
  item_invtype text default '',
  item_memo text default '',
  srec_type text default '',
  srec_no text default '',
  srec_no2 text default '',
  indus_no text default '',
  indus_name text default '',
  item_sn text default '',
  item_add text default '',
  item_day text default '',
  item_q1 double precision,
  item_ps1 text default '',
  item_out text default '',
  item_text double precision,
  item_notext double precision
);
create index stock_item_doc on stock_item (comp, stock_type, stock_no, stock_sn);
create index stock_item_source on stock_item (comp, srec_no);

-- Payments taken on a document and amounts settled against it later.
create table acct_stock (
  qrowid QROWID,
  comp text default '',
  stock_type text default '',
  stock_no text default '',
  acct_type text default '',
  sn text default '',
  acct_no text default '',
  acct_date text default '',
  acct_sale text default '',
  acct_retype text default '',
  acct_memo text default '',
  stock_re double precision,
  stock_cash text default '',
  stock_cash1 double precision,
  stock_date text default '',
  stock_ip text default '',
  stock_name text default '',
  stock_invname text default '',
  stock_invtype text default '',
  stock_mail text default '',
  stock_ivno text default '',
  stock_acct double precision,
  stock_ar double precision,
  srec_type text default '',
  srec_no text default ''
);
create index acct_stock_doc on acct_stock (comp, stock_type, stock_no, acct_type);
create index acct_stock_settlement on acct_stock (comp, acct_no);

-- Components of a document line that carries an assembled product.
create table stock_itembom (
  qrowid QROWID,
  comp text default '',
  stock_type text default '',
  stock_no text default '',
  item_no text default '',
  sn text default '',
  item_ano text default '',
  item_name text default '',
  item_q double precision,
  item_ps text default '',
  item_cost double precision,
  item_type text default '',
  item_memo text default '',
  item_q2 double precision
);
create index stock_itembom_doc on stock_itembom (comp, stock_type, stock_no, item_no);

-- Description lines of one product within one document.
create table stock_itemspec (
  qrowid QROWID,
  comp text default '',
  stock_type text default '',
  stock_no text default '',
  item_no text default '',
  sn text default '',
  item_type text default '',
  item_spec text default ''
);
create index stock_itemspec_doc on stock_itemspec (comp, stock_type, stock_no, item_no);

-- Serial numbers moved by document lines (+1 in, -1 out).
create table stock_itemsn (
  qrowid QROWID,
  comp text default '',
  item_no text default '',
  sn text default '',
  item_sn text default '',
  stock_type text default '',
  stock_no text default '',
  stock_date text default '',
  stock_num double precision,
  stock_q double precision,
  stock_store text default '',
  stock_indate text default ''
);
create index stock_itemsn_doc on stock_itemsn (comp, stock_type, stock_no, item_no);
create index stock_itemsn_serial on stock_itemsn (comp, item_no, item_sn);

-- Files attached to a document or an activity.
create table rec_doc (
  qrowid QROWID,
  comp text default '',
  act_no text default '',
  rec_type text default '',
  sn integer,
  doc_name text default '',
  doc_memo text default ''
);
create index rec_doc_owner on rec_doc (comp, rec_type, act_no);
