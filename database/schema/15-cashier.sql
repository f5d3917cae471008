-- The cashier: the drawee-bank directory, the company's bank accounts,
-- their movements, the petty cash, cheques with their history and the
-- cheque processing batches. Dates are text yyyy/mm/dd.

-- Banks that appear on cheques; the directory belongs to no company
-- (comp stays empty), so a bank code is unique over the whole table.
create table not_bank (
  comp text default '',
  not_type text default '',
  not_no text default '' not null,
  not_name text default '',
  not_date text default '',
  not_add text default '',
  not_tel text default '',
  primary key (not_no)
);

-- The company's own bank accounts; finc_acc is the ledger account (acct_4)
-- the bank's side of its vouchers posts to.
create table bank (
  comp text default '' not null,
  bank_no text default '' not null,
  bank_dat text default '',
  bank_type text default '',
  bank_name text default '',
  bank_add text default '',
  bank_acc text default '',
  bank_att text default '',
  bank_tel text default '',
  bank_fax text default '',
  bank_bdat text default '',
  bank_cur text default '',
  bank_bam double precision,
  bank_sum1 double precision,
  bank_sum2 double precision,
  finc_acc text default '',
  primary key (comp, bank_no)
);

-- Movements of one bank account: cop_lamou is signed (into the bank
-- positive), cop_amou the amount as entered; the two rows of a transfer
-- share cop_no.
create table cash_op (
  qrowid QROWID,
  comp text default '' not null,
  cop_type text default '',
  cop_no text default '',
  cop_dat text default '',
  cop_user text default '',
  cop_bid text default '',
  cop_bname text default '',
  cop_bacc text default '',
  cop_amou double precision,
  cop_cur text default '',
  cop_num double precision,
  cop_for text default '',
  cop_lamou double precision,
  cop_dat2 text default '',
  cop_memo text default '',
  cop_save text default '',
  cop_savetime text default '',
  cop_lock text default '',
  cop_locktime text default '',
  finc_no text default ''
);
create index cash_op_bank on cash_op (comp, cop_bid, cop_dat, cop_no);
create index cash_op_number on cash_op (comp, cop_no);

-- Petty cash in whole local money: cash_lamou is signed, its sum the balance.
create table cash (
  comp text default '' not null,
  cash_date text default '',
  cash_no text default '' not null,
  cash_type text default '',
  cash_money double precision,
  cash_lamou double precision,
  cash_item text default '',
  cash_memo text default '',
  cash_user text default '',
  cash_name text default '',
  cash_ip text default '',
  finc_no text default '',
  finc_acc text default '',
  cash_save text default '',
  cash_savetime text default '',
  cash_lock text default '',
  cash_locktime text default '',
  primary key (comp, cash_no)
);

-- Cheques received and issued; ch_no2 is the management number.
create table che (
  comp text default '' not null,
  ch_type text default '',
  ch_no text default '',
  ch_no2 text default '' not null,
  ch_qu text default '',
  ch_dat1 text default '',
  ch_ip text default '',
  ch_att text default '',
  ch_cur text default '',
  ch_amou double precision,
  ch_dat2 text default '',
  ch_dat4 text default '',
  ch_nbid text default '',
  ch_nbname text default '',
  ch_nbacc text default '',
  ch_cbid text default '',
  ch_cbname text default '',
  ch_cbacc text default '',
  ch_cbdat text default '',
  ch_stat text default '',
  ch_dat3 text default '',
  ch_dat5 text default '',
  ch_user text default '',
  ch_usertime text default '',
  primary key (comp, ch_no2)
);
create index che_number on che (comp, ch_type, ch_no);
create index che_drawee on che (comp, ch_nbid);
create index che_collecting on che (comp, ch_cbid);

-- A cheque's history, one row per event, read by the management number.
create table che_det (
  qrowid QROWID,
  comp text default '' not null,
  det_chno text default '',
  det_chno2 text default '',
  det_depno text default '',
  det_sn integer,
  det_stat2 text default '',
  det_type text default '',
  det_pro text default '',
  det_dat text default '',
  det_chamou double precision,
  finc_no text default ''
);
create index che_det_cheque on che_det (comp, det_chno2);
create index che_det_batch on che_det (comp, det_depno);

-- Cheque processing batches.
create table che_dep (
  comp text default '' not null,
  dep_no text default '' not null,
  dep_dat text default '',
  dep_type text default '',
  dep_bank text default '',
  dep_bname text default '',
  dep_acc text default '',
  dep_cur text default '',
  dep_stat1 text default '',
  dep_stat2 text default '',
  dep_datn text default '',
  dep_user text default '',
  dep_usertime text default '',
  dep_tol double precision,
  dep_lock text default '',
  dep_locktime text default '',
  finc_no text default '',
  primary key (comp, dep_no)
);
