-- The sample cheque layout of the first company, listed by cheque printing.
insert into report (comp, rep_no, rep_type, rep_file, rep_memo) values ('範例公司', '01', '支票', 'check1.frf', '範例銀行');
