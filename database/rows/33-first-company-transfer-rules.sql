-- The transfer rules of the first company for its trade documents and stock
-- counts, one set per kind (fmc03c is the kind word the transfer window
-- offers), on the accounts of 31-first-company-chart.sql:
--   銷貨 (D1): total to receivables (D); net to sales and tax to output VAT (C)
--   銷貨退回 (D2): net to sales returns and tax to output VAT (D); total to receivables (C)
--   進貨 (D3): net to purchases and tax to input VAT (D); total to payables (C)
--   進貨退回 (D4): total to payables (D); net to purchase returns and tax to input VAT (C)
--   庫存盤點 (D5): a loss (negative total, codes 10001 and 10002) is booked with the
--     total's sign, so its sides are turned: credit -x to the count loss is a debit
--     of x, debit -x to inventory a credit of x; a gain (10003, 10004) debits
--     inventory and credits the count gain.
-- Charges (stock_option) and amounts settled on the document have no rule here.

insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c) values
  ('範例公司', 'D1', '1142', '銷貨', 'D', '應收帳款', '總計', '0001'),
  ('範例公司', 'D1', '4111', '銷貨', 'C', '銷貨收入', '未稅金額', '0002'),
  ('範例公司', 'D1', '2204', '銷貨', 'C', '銷項稅額', '稅額', '0003'),
  ('範例公司', 'D2', '1142', '銷貨退回', 'C', '應收帳款', '總計', '0001'),
  ('範例公司', 'D2', '4171', '銷貨退回', 'D', '銷貨退回', '未稅金額', '0002'),
  ('範例公司', 'D2', '2204', '銷貨退回', 'D', '銷項稅額', '稅額', '0003'),
  ('範例公司', 'D3', '2144', '進貨', 'C', '應付帳款', '總計', '0001'),
  ('範例公司', 'D3', '5121', '進貨', 'D', '進貨', '未稅金額', '0002'),
  ('範例公司', 'D3', '1268', '進貨', 'D', '進項稅額', '稅額', '0003'),
  ('範例公司', 'D4', '2144', '進貨退回', 'D', '應付帳款', '總計', '0001'),
  ('範例公司', 'D4', '5123', '進貨退回', 'C', '進貨退出', '未稅金額', '0002'),
  ('範例公司', 'D4', '1268', '進貨退回', 'C', '進項稅額', '稅額', '0003'),
  ('範例公司', 'D5', '8151', '庫存盤點', 'C', '存貨盤損', '盤虧總計', '10001'),
  ('範例公司', 'D5', '1211', '庫存盤點', 'D', '商品存貨', '盤虧總計', '10002'),
  ('範例公司', 'D5', '1211', '庫存盤點', 'D', '商品存貨', '盤盈總計', '10003'),
  ('範例公司', 'D5', '7151', '庫存盤點', 'C', '存貨盤盈', '盤盈總計', '10004');
