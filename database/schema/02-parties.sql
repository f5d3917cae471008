-- Customers ("C") and suppliers ("S") with their contacts, addresses and
-- talk history.

-- One row per party of a company.
create table custom (
  comp text default '' not null,
  cus_type text default '' not null,
  cus_no text default '' not null,
  cus_date text default '',
  cus_fname text default '',
  cus_name text default '',
  cus_att text default '',
  cus_sale text default '',
  cus_tel1 text default '',
  cus_tel2 text default '',
  cus_moible text default '',
  cus_fax text default '',
  cus_add text default '',
  cus_add1 text default '',
  cus_mail text default '',
  cus_web text default '',
  cus_inv text default '',
  cus_title text default '',
  cus_level text default '',
  cus_area text default '',
  cus_ctype text default '',
  cus_source text default '',
  cus_biz text default '',
  cus_text text default '',
  cus_rate double precision,
  cus_mailtype text default '',
  cus_birth text default '',
  cus_chtime text default '',
  cus_mery text default '',
  cus_acct text default '',
  cus_memo text default '',
  primary key (comp, cus_type, cus_no)
);
create index custom_name on custom (comp, cus_type, cus_name);

-- Contact persons ("u") and invoice/delivery addresses ("c") of a party.
-- The row numbers are given anew at every save of the party, so rows are
-- kept by their hidden row id.
create table cusatt (
  qrowid QROWID,
  comp text default '',
  cus_type text default '',
  cus_no text default '',
  att_type text default '',
  sn text default '',
  att_name text default '',
  att_part text default '',
  att_tel text default '',
  att_mobile text default '',
  att_mail text default '',
  att_msn text default '',
  att_birth text default '',
  att_sname text default '',
  att_invo text default '',
  att_ivname text default '',
  att_add text default ''
);
create index cusatt_party on cusatt (comp, cus_type, cus_no, att_type);

-- Talks with a party.
create table cushis (
  qrowid QROWID,
  comp text default '',
  cus_type text default '',
  cus_no text default '',
  cus_name text default '',
  sn text default '',
  his_date text default '',
  his_att text default '',
  his_type text default '',
  his_memo text default '',
  his_memo1 text default ''
);
create index cushis_party on cushis (comp, cus_type, cus_no);
