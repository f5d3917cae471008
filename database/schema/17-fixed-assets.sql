-- Fixed assets: the register, its departments and custodians, the
-- depreciation slips with their lines and the change slips.

-- One row per asset. An asset number is unique over the whole database,
-- not only within its company, so the number alone finds its lines.
create table fortune (
  comp text default '' not null,
  for_no text default '' not null,
  for_name text default '',
  for_cat text default '',
  for_add text default '',
  for_add2 text default '',
  for_ps text default '',
  for_tal double precision,
  for_care text default '',
  for_dep text default '',
  for_tel text default '',
  for_data text default '',
  for_state text default '',
  for_sdata text default '',
  for_gdata text default '',
  for_get double precision,
  for_save double precision,
  for_rdata text default '',
  for_re double precision,
  for_idata text default '',
  for_im double precision,
  for_br double precision,
  for_xr double precision,
  for_ydata double precision,
  for_mdata double precision,
  for_nc double precision,
  for_odata double precision,
  time_odata double precision,
  for_time double precision,
  for_memo text default '',
  for_fname text default '',
  for_ftel text default '',
  for_fuser text default '',
  for_fstyle text default '',
  for_fdata text default '',
  for_ftype text default '',
  for_ftool text default '',
  for_pic text default '',
  for_acct1 text default '',
  for_acct2 text default '',
  for_axr double precision,
  for_adata double precision,
  primary key (comp, for_no)
);
create unique index fortune_number on fortune (for_no);

-- The departments that keep assets and the people who keep them; assets
-- store the name, so these rows may change without touching them.
create table dep (
  comp text default '' not null,
  dep_no text default '' not null,
  dep_name text default '',
  primary key (comp, dep_no)
);

create table care (
  comp text default '' not null,
  care_no text default '' not null,
  care_name text default '',
  care_sex text default '',
  care_id text default '',
  care_data text default '',
  care_post text default '',
  care_tel text default '',
  care_tel2 text default '',
  care_mail text default '',
  care_add text default '',
  care_memo text default '',
  primary key (comp, care_no)
);

-- A depreciation slip: one run of one, three or twelve periods.
create table for_brlist (
  comp text default '' not null,
  brlist_data2 text default '',
  brlist_data text default '',
  brlist_data1 text default '',
  brlist_no text default '' not null,
  for_count double precision,
  for_brsum double precision,
  for_style text default '',
  for_count1 double precision,
  for_save text default '',
  for_savetime text default '',
  for_lock text default '',
  for_locktime text default '',
  finc_no text default '',
  primary key (comp, brlist_no)
);

-- One line per asset and slip, the asset's figures as they stood before
-- the run; an asset's periods and amount depreciated are the sums of its lines.
create table for_brlist_item (
  comp text default '' not null,
  brlist_data text default '',
  brlist_no text default '' not null,
  for_no text default '' not null,
  for_name text default '',
  for_ps text default '',
  for_tal double precision,
  for_gdata text default '',
  for_get double precision,
  for_save double precision,
  for_xr double precision,
  for_nc double precision,
  for_br double precision,
  for_odata double precision,
  for_time double precision,
  time_odata double precision,
  for_style text default '',
  brlist_data1 text default '',
  for_count1 double precision,
  for_brsum0 double precision,
  for_brsum1 double precision,
  primary key (comp, brlist_no, for_no)
);
create index for_brlist_item_asset on for_brlist_item (comp, for_no);

-- A change of an asset's custodian, department, state or place, with the
-- values before and after.
create table for_change (
  comp text default '' not null,
  change_no text default '' not null,
  change_data text default '',
  for_no text default '',
  for_name text default '',
  for_care0 text default '',
  for_care text default '',
  for_dep0 text default '',
  for_dep text default '',
  for_state0 text default '',
  for_state text default '',
  for_add0 text default '',
  for_add text default '',
  for_sdata text default '',
  for_save text default '',
  for_savetime text default '',
  for_lock text default '',
  for_locktime text default '',
  for_memo text default '',
  primary key (comp, change_no)
);
create index for_change_asset on for_change (comp, for_no);

-- A revaluation ("財產增值", numbers "E...") or devaluation ("財產減值",
-- numbers "M...") of one asset: the accumulation of its kind before the
-- slip and the amount; the other kind's pair is 0.
create table for_re (
  comp text default '' not null,
  re_type text default '',
  re_data text default '',
  re_no text default '' not null,
  for_no text default '',
  for_name text default '',
  for_care text default '',
  for_dep text default '',
  for_state text default '',
  for_add text default '',
  for_gdata text default '',
  for_get double precision,
  for_re double precision,
  for_re0 double precision,
  for_im double precision,
  for_im0 double precision,
  re_memo text default '',
  for_save text default '',
  for_savetime text default '',
  for_lock text default '',
  for_locktime text default '',
  primary key (comp, re_no)
);
create index for_re_asset on for_re (comp, for_no, re_type);
