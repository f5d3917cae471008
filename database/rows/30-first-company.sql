-- The first company, seeded as the company settings window seeds a new one:
-- the company row, the user "admin" with an empty password (stored as its
-- Argon2id hash, as every password is), one rights row
-- for "admin" per rights template, the sixteen parameters and the currency
-- "NT$"; and the warehouse "總公司" that "admin" logs in to.
-- Sorts after 20-sampleright.sql so that the rights templates are there.

insert into company (comp_name, comp_cur, comp_K) values ('範例公司', 'NT$', 1);

insert into account (comp, user_no, user_name, user_pas, user_store)
values ('範例公司', 'admin', '管理者',
        '$argon2id$v=19$m=65536,t=2,p=1$h5plnmFVYyj6mrtP98xFMQ$HdlTBz+G7U8lficHPEB1BlrtEl4hs8PtxDuZpI16m4c', '總公司');

-- One rights row per rights template, its flags copied.
insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost)
select '範例公司', 'admin', u_prog, u_progname, u_view, u_add, u_delete, u_save, u_ptint, u_lock, u_cost
from sampleright;

-- The parameters, in the order a new company receives them.
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C001', '數量小數', '0', '0', '%.0f', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C002', '單價小數', '0', '0', '%.0f', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C003', '金額小數', '0', '0', '%.0f', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C004', '稅金', '0.05', '0.05', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C005', '成本', '1', '1', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'C006', '單別代號', 'R', 'R', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'P007', '倉儲', 'Y', 'Y', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'S001', '可否低於成本', 'N', '', '', 'N');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'S002', '可否低於庫存', 'N', '', '', 'N');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'S003', '價格載入次序', 'Y', '1', '', 'N');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'B001', '產品條碼', '0', '', '', 'N');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'B002', '規格條碼', '0', '', '', 'N');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'U001', '產品資料傳輸', 'Y', '', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'U002', '客戶廠商傳輸', 'Y', '', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'U003', '庫存單據傳輸', 'Y', '', '', 'Y');
insert into sysset (comp, sysno, sysname, sysval, sysset1, sysset2, sysshow) values ('範例公司', 'U004', '帳款單據傳輸', 'Y', '', '', 'Y');

-- The accounting currency: rate 1, no decimals.
insert into cuery (comp, cuery_no, cuery_num, cuery_dec, cuery_for, cuery_for2)
values ('範例公司', 'NT$', 1, 0, '%.0f', '0');

-- The warehouse "admin" logs in to.
insert into store (comp, store_no) values ('範例公司', '總公司');
