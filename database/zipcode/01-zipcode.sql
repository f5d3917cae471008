-- The zip-code file: one row per zip code, district, road and house-number
-- range, read by the address wizard. It has no natural key.
create table ZIPCODE (
  qrowid QROWID,
  ZIP text default '',
  CITY text default '',
  AREA text default '',
  ROAD text default '',
  NUM text default ''
);
create index zipcode_city on ZIPCODE (CITY, AREA);
create index zipcode_zip on ZIPCODE (ZIP);
