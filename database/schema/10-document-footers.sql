-- Footers and layouts kept per company. The document print dialog keeps the
-- company's one document footer under rep_type '銷貨'; cheque and voucher
-- printing keep rows of their own types, so company and type are no key.
create table report (
  qrowid QROWID,
  comp text default '',
  rep_no text default '',
  rep_file text default '',
  rep_type text default '',
  rep_memo text default ''
);
create index report_type on report (comp, rep_type);
