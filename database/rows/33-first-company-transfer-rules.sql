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
-- Charges (stock_option, 0004) belong to the price of the goods: on a sale they
-- are sales revenue, on a purchase part of the purchases, each return on the
-- contra account of its net amount (sales returns, purchase returns). The
-- amount settled on the document (stock_re1, 0005 and 0006) is cash taken or
-- paid at the counter: it moves from the receivable or payable to cash (a
-- sale: cash D, receivables C; a purchase: payables D, cash C). A return
-- stores its refund with the document's money sign, below 0, so its rules
-- keep the sides of the forward kind and the negative amounts turn them
-- round: cash goes out on a sales return and comes in on a purchase return.
-- So each set balances on a document with tax, charges, a discount (already
-- inside the net) and a counter payment.
--   應收 (O2), receipts: cash, the cheques (000100, to notes receivable), the
--     remittances (000400: the side; the remittance's bank gives the account),
--     the discount and the advance money taken up (D); the settled amount and a
--     new over-payment (C). The settled amount is cash + cheques + remittances
--     + discount + taken up - over-paid, so every receipt balances.
--   應付 (P2), payments: the same turned round, on notes payable, purchase
--     allowances and temporary payments.
--   維修收款 (S1): a payment on a repair order to cash (D) from receivables (C);
--   維修費用 (S2): a repair order's total to receivables (D) and repair revenue (C).

insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, fmc06c, fmc07c) values
  ('範例公司', 'D1', '1142', '銷貨', 'D', '應收帳款', '總計', '0001'),
  ('範例公司', 'D1', '4111', '銷貨', 'C', '銷貨收入', '未稅金額', '0002'),
  ('範例公司', 'D1', '2204', '銷貨', 'C', '銷項稅額', '稅額', '0003'),
  ('範例公司', 'D1', '4111', '銷貨', 'C', '銷貨收入', '加減項', '0004'),
  ('範例公司', 'D1', '1101', '銷貨', 'D', '庫存現金', '結帳金額', '0005'),
  ('範例公司', 'D1', '1142', '銷貨', 'C', '應收帳款', '結帳金額', '0006'),
  ('範例公司', 'D2', '1142', '銷貨退回', 'C', '應收帳款', '總計', '0001'),
  ('範例公司', 'D2', '4171', '銷貨退回', 'D', '銷貨退回', '未稅金額', '0002'),
  ('範例公司', 'D2', '2204', '銷貨退回', 'D', '銷項稅額', '稅額', '0003'),
  ('範例公司', 'D2', '4171', '銷貨退回', 'D', '銷貨退回', '加減項', '0004'),
  ('範例公司', 'D2', '1101', '銷貨退回', 'D', '庫存現金', '結帳金額', '0005'),
  ('範例公司', 'D2', '1142', '銷貨退回', 'C', '應收帳款', '結帳金額', '0006'),
  ('範例公司', 'D3', '2144', '進貨', 'C', '應付帳款', '總計', '0001'),
  ('範例公司', 'D3', '5121', '進貨', 'D', '進貨', '未稅金額', '0002'),
  ('範例公司', 'D3', '1268', '進貨', 'D', '進項稅額', '稅額', '0003'),
  ('範例公司', 'D3', '5121', '進貨', 'D', '進貨', '加減項', '0004'),
  ('範例公司', 'D3', '1101', '進貨', 'C', '庫存現金', '結帳金額', '0005'),
  ('範例公司', 'D3', '2144', '進貨', 'D', '應付帳款', '結帳金額', '0006'),
  ('範例公司', 'D4', '2144', '進貨退回', 'D', '應付帳款', '總計', '0001'),
  ('範例公司', 'D4', '5123', '進貨退回', 'C', '進貨退出', '未稅金額', '0002'),
  ('範例公司', 'D4', '1268', '進貨退回', 'C', '進項稅額', '稅額', '0003'),
  ('範例公司', 'D4', '5123', '進貨退回', 'C', '進貨退出', '加減項', '0004'),
  ('範例公司', 'D4', '1101', '進貨退回', 'C', '庫存現金', '結帳金額', '0005'),
  ('範例公司', 'D4', '2144', '進貨退回', 'D', '應付帳款', '結帳金額', '0006'),
  ('範例公司', 'D5', '8151', '庫存盤點', 'C', '存貨盤損', '盤虧總計', '10001'),
  ('範例公司', 'D5', '1211', '庫存盤點', 'D', '商品存貨', '盤虧總計', '10002'),
  ('範例公司', 'D5', '1211', '庫存盤點', 'D', '商品存貨', '盤盈總計', '10003'),
  ('範例公司', 'D5', '7151', '庫存盤點', 'C', '存貨盤盈', '盤盈總計', '10004'),
  ('範例公司', 'O2', '1141', '應收', 'D', '應收票據', '支票', '000100'),
  ('範例公司', 'O2', '1142', '應收', 'C', '應收帳款', '沖帳金額', '000006'),
  ('範例公司', 'O2', '4181', '應收', 'D', '銷貨折讓', '折讓', '000005'),
  ('範例公司', 'O2', '1101', '應收', 'D', '庫存現金', '現金', '000200'),
  ('範例公司', 'O2', '1103001', '應收', 'D', '銀行存款-總行', '匯款', '000400'),
  ('範例公司', 'O2', '2251', '應收', 'D', '暫收款', '取用溢收', '000500'),
  ('範例公司', 'O2', '2251', '應收', 'C', '暫收款', '累入溢收', '000900'),
  ('範例公司', 'P2', '2141', '應付', 'C', '應付票據', '支票', '000100'),
  ('範例公司', 'P2', '2144', '應付', 'D', '應付帳款', '沖帳金額', '000006'),
  ('範例公司', 'P2', '5123', '應付', 'C', '進貨退出', '折讓', '000005'),
  ('範例公司', 'P2', '1101', '應付', 'C', '庫存現金', '現金', '000200'),
  ('範例公司', 'P2', '1103001', '應付', 'C', '銀行存款-總行', '匯款', '000400'),
  ('範例公司', 'P2', '1256', '應付', 'C', '暫付款', '取用溢付', '000500'),
  ('範例公司', 'P2', '1256', '應付', 'D', '暫付款', '累入溢付', '000900'),
  ('範例公司', 'S1', '1101', '維修收款', 'D', '庫存現金', '收款金額', '0001'),
  ('範例公司', 'S1', '1142', '維修收款', 'C', '應收帳款', '收款金額', '0002'),
  ('範例公司', 'S2', '1142', '維修費用', 'D', '應收帳款', '維修總計', '0001'),
  ('範例公司', 'S2', '4611', '維修費用', 'C', '維修收入', '維修總計', '0002');
