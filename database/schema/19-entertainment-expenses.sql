-- Entertainment expenses, one record per number and company: "S" +
-- Taiwanese year + month + day + a daily sequence. Dates are text
-- yyyy/mm/dd; soc_total is the sum of the four amounts, not rounded.
create table social (
  comp text default '' not null,
  soc_no text default '' not null,
  soc_date text default '',
  soc_time text default '',
  soc_ip text default '',
  soc_name text default '',
  soc_att text default '',
  soc_tel text default '',
  soc_moible text default '',
  soc_add text default '',
  soc_sale text default '',
  soc_user text default '',
  soc_type1 text default '',
  soc_type2 text default '',
  ssoc_item1 text default '',
  soc_item2 text default '',
  soc_itme3 text default '',
  soc_item4 text default '',
  soc_money1 double precision,
  soc_money2 double precision,
  soc_money3 double precision,
  soc_money4 double precision,
  soc_total double precision,
  soc_memo text default '',
  primary key (comp, soc_no)
);
create index social_date on social (comp, soc_date);
