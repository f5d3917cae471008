-- General ledger: account classes, accounts and vouchers, per company.

-- Account classes: a one-digit class or a two-digit sub-class.
create table acc_type (
  comp text default '' not null,
  acc_1 text default '',
  acc_2 text default '' not null,
  acc_sys text default '',
  acc_CN text default '',
  acc_EN text default '',
  acc_p text default '',
  acc_temp text default '',
  primary key (comp, acc_2)
);

-- Accounts: four-digit parent accounts and seven-digit detail accounts.
create table acct (
  comp text default '' not null,
  acct_1 text default '',
  acct_2 text default '',
  acct_3 text default '',
  acct_4 text default '' not null,
  acct_CN text default '',
  acct_EN text default '',
  acct_exty text default '',
  acct_side text default '',
  acct_stop text default '',
  acct_adate text default '',
  acc_temp text default '',
  acct_memo text default '',
  acct_rep text default '',
  primary key (comp, acct_4)
);
create index acct_parent on acct (comp, acct_3);

-- Voucher headers.
create table fincm (
  comp text default '' not null,
  finm_no text default '' not null,
  finm_dat text default '',
  finm_type text default '',
  finm_cur text default '',
  finm_num double precision,
  finm_for text default '',
  finm_pre text default '',
  finm_dat2 text default '',
  finm_user text default '',
  finm_deb double precision,
  finm_dcou integer,
  finm_cre double precision,
  finm_ccou integer,
  finm_memo1 text default '',
  finm_memo2 text default '',
  finm_memo3 text default '',
  finm_temp text default '',
  finm_save text default '',
  finm_savetime text default '',
  finm_lock text default '',
  finm_locktime text default '',
  primary key (comp, finm_no)
);
create index fincm_date on fincm (comp, finm_dat);

-- Voucher lines. Local amounts are whole numbers held in double precision,
-- so they pass 2,147,483,647 without loss.
create table fincd (
  comp text default '' not null,
  find_no text default '' not null,
  find_sn integer default 0,
  find_dat text default '',
  find_mon text default '',
  find_acc text default '',
  find_acct text default '',
  find_name text default '',
  find_pre text default '',
  find_dec double precision,
  find_tdec double precision,
  find_cre double precision,
  find_tcre double precision,
  find_dep text default '',
  find_obj1 text default '',
  find_obj text default '',
  find_orgn text default '',
  find_temp text default '',
  find_cur text default '',
  find_num double precision,
  find_for text default '',
  primary key (comp, find_no, find_sn)
);
-- The ledgers list lines by account, date, number and line, a page at a time.
create index fincd_ledger on fincd (comp, find_acc, find_dat, find_no, find_sn);
-- The subsidiary ledger's openings per account and name, without a sort.
create index fincd_openings on fincd (comp, find_acc, find_name, find_dat, find_tdec, find_tcre);
create index fincd_date on fincd (comp, find_dat);
-- The general ledger bounds and groups lines by their parent account.
create index fincd_parent on fincd (comp, find_acct, find_dat);
-- Lines without a department, which posting gives the empty one: found
-- without reading every line.
create index fincd_no_department on fincd (comp) where find_dep is null;

-- Transfer rules: per company and record kind (fmc01c, named fmc03c), one
-- row per voucher line the transfer may make: account (fmc02c, name
-- fmc05c), side (fmc04c "D" or "C") and amount code (fmc07c, which also
-- orders a kind's rows, as text). A code may repeat within a kind, so the
-- rows are kept by the hidden row id; fmc06c and fmc08f are notes.
create table finset (
  qrowid QROWID,
  comp text default '' not null,
  fmc01c text default '',
  fmc02c text default '',
  fmc03c text default '',
  fmc04c text default '',
  fmc05c text default '',
  fmc06c text default '',
  fmc07c text default '',
  fmc08f double precision
);
create index finset_kind on finset (comp, fmc01c, fmc07c);

-- Standard entries ("常用") and adjusting entries ("調整"): named sets of
-- voucher lines with a side and a percentage instead of an amount.
create table finsam_m (
  comp text default '' not null,
  sam_no text default '' not null,
  sam_memo text default '',
  sam_type text default '' not null,
  sam_save text default '',
  sam_savetime text default '',
  sam_lock text default '',
  sam_locktime text default '',
  sam_cur text default '',
  sam_from text default '',
  sam_num double precision,
  sam_mon integer,
  primary key (comp, sam_type, sam_no)
);

create table finsam_d (
  comp text default '' not null,
  sam_no text default '' not null,
  sam_type text default '' not null,
  sam_sn integer default 0,
  sam_acc text default '',
  sam_acct text default '',
  sam_name text default '',
  sam_cd text default '',
  sam_num integer,
  sam_dep text default '',
  primary key (comp, sam_type, sam_no, sam_sn)
);

-- The instalment schedule of an adjusting entry: one row per date on which
-- the adjusting-entry transfer makes a voucher (`finc_no` once made). The
-- amount is a double like the header's, so a fractional instalment is kept.
create table finsam_p (
  comp text default '' not null,
  sam_type text default '' not null,
  sam_no text default '' not null,
  sam_date text default '' not null,
  sam_num double precision,
  sam_memo text default '',
  finc_no text default '',
  sam_cur text default '',
  primary key (comp, sam_type, sam_no, sam_date)
);
create index finsam_p_date on finsam_p (comp, sam_type, sam_date);

-- Posted sums: per company, period ("yyyy/mm", "yyyy/13" the closing
-- period), posting kind ("過帳" the months' postings, "開帳" the opening
-- rows), account, account name and department. The trial balance and the
-- statements read only these rows.
create table finpos (
  qrowid QROWID,
  comp text default '',
  finp_dat text default '',
  finp_acc text default '',
  finp_accN text default '',
  finp_dec double precision,
  finp_dcou integer,
  finp_cre double precision,
  finp_ccou integer,
  finp_temp text default '',
  finp_acct text default '',
  finp_acct1 text default '',
  finp_acct2 text default '',
  finp_side text default '',
  finp_accCN text default '',
  finp_dep text default '',
  finp_pdec double precision,
  finp_pcre integer
);
create index finpos_period on finpos (comp, finp_dat, finp_temp);

-- Cash-flow settings: accounts assigned to the activity groups "營業活動",
-- "理財活動" and "投資活動" as an addition ("加項", cflow_add1 1) or a
-- deduction ("減項", -1). No key: an account may stand in several rows, each
-- giving its own statement row.
create table cflow (
  qrowid QROWID,
  comp text default '' not null,
  cflow_type text default '',
  cflow_acct text default '',
  cflow_acctname text default '',
  cflow_add text default '',
  cflow_add1 integer,
  sn integer
);
create index cflow_company on cflow (comp);
