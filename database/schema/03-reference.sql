-- Warehouses, common code lists, carriers and bulletins of a company.

-- Warehouses; store_no is the name every document carries.
create table store (
  comp text default '' not null,
  store_no text default '' not null,
  store_user text default '',
  store_tel text default '',
  store_add text default '',
  store_ip text default '',
  primary key (comp, store_no)
);

-- Pick lists told apart by cat_type; an entry may be typed twice, so the
-- rows have no natural key.
create table catlog (
  qrowid QROWID,
  comp text default '',
  cat_type text default '',
  cat_name text default '',
  sn text default ''
);
create index catlog_type on catlog (comp, cat_type, cat_name);

-- Carriers (freight companies and their drivers).
create table driver (
  comp text default '' not null,
  drive_no text default '' not null,
  drive_comp text default '',
  drive_name text default '',
  drive_tel text default '',
  drive_add text default '',
  drive_memo text default '',
  drrve_cost text default '',
  primary key (comp, drive_no)
);

-- Cost items of a carrier; renumbered at every save.
create table driver_cost (
  qrowid QROWID,
  comp text default '',
  dr_no text default '',
  sn text default '',
  dr_item text default '',
  dr_p double precision
);
create index driver_cost_driver on driver_cost (comp, dr_no);

-- Bulletins addressed to a department.
create table board (
  comp text default '' not null,
  bo_no text default '' not null,
  bo_date text default '',
  bo_date1 text default '',
  bo_att text default '',
  bo_title text default '',
  bo_memo text default '',
  bo_check text default '',
  primary key (comp, bo_no)
);
