-- Companies, their parameters, currencies, users and rights, and the login
-- record. Read by the login and the main window before any window opens.
--
-- Conventions of every file here: texts are "text" without width and default
-- to ''; amounts, quantities and rates are "double precision"; tables
-- without a natural key carry the hidden row id "qrowid QROWID", which the
-- database maker turns into the engine's auto-increment key.

-- One row per company; comp_name is the "comp" value of all its rows.
create table company (
  comp_name text default '' not null,
  comp_title text default '',
  comp_tel text default '',
  comp_add text default '',
  comp_fax text default '',
  comp_web text default '',
  comp_mail text default '',
  comp_title2 text default '',
  comp_add2 text default '',
  comp_K double precision,
  comp_H double precision,
  acct_mono1 text default '',
  stock_meno1 text default '',
  stock_meno2 text default '',
  stock_meno3 text default '',
  order_meno1 text default '',
  order_meno2 text default '',
  order_meno3 text default '',
  indus_meno1 text default '',
  indus_meno2 text default '',
  indus_meno3 text default '',
  comp_invno text default '',
  comp_invadd text default '',
  comp_cur text default '',
  check_meno text default '',
  primary key (comp_name)
);

-- Per-company parameters, one row per parameter key (C001 ... U004).
create table sysset (
  comp text default '' not null,
  sysname text default '',
  sysset1 text default '',
  sysset2 text default '',
  sysval text default '',
  sysno text default '' not null,
  sysshow text default '',
  sysmemo text default '',
  primary key (comp, sysno)
);

-- Users of a company; user_no is the login name.
create table account (
  comp text default '' not null,
  user_no text default '' not null,
  user_name text default '',
  user_pas text default '',
  user_tel text default '',
  user_store text default '',
  user_memo text default '',
  user_part text default '',
  user_area text default '',
  primary key (comp, user_no)
);

-- Rights of one user for one program code ("Y"/"N" flags).
create table acctright (
  comp text default '' not null,
  user_no text default '' not null,
  u_prog text default '' not null,
  u_progname text default '',
  u_view text default '',
  u_add text default '',
  u_delete text default '',
  u_save text default '',
  u_ptint text default '',
  u_lock text default '',
  u_cost text default '',
  primary key (comp, user_no, u_prog)
);

-- Rights templates and the table-driven menu; delivered with the database.
create table sampleright (
  qrowid QROWID,
  mainitem text default '',
  mainitem2 text default '',
  itemname text default '',
  user_no text default '',
  u_prog text default '',
  u_progname text default '',
  u_view text default '',
  u_add text default '',
  u_delete text default '',
  u_save text default '',
  u_ptint text default '',
  u_lock text default '',
  u_cost text default '',
  class_name text default '',
  form_name text default ''
);
create index sampleright_prog on sampleright (u_prog);

-- Currencies of a company with their rate and decimals.
create table cuery (
  comp text default '' not null,
  cuery_no text default '' not null,
  cuery_num double precision,
  cuery_coun text default '',
  cuery_dec integer,
  cuery_for text default '',
  cuery_for2 text default '',
  primary key (comp, cuery_no)
);

-- One row per computer and user working with the system, refreshed every
-- few seconds while the program runs.
create table userlogin (
  user_date text default '',
  user_time text default '',
  user_computer text default '' not null,
  user_ip text default '' not null,
  user_account text default '' not null,
  primary key (user_computer, user_ip, user_account)
);
