// The fixed main menu checked item by item: caption with its "&", parent,
// program code, hand-over value, window and rule.

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "common/dockind.h"
#include "shell/menutable.h"

using quelt::HandOver;
using quelt::MenuEntry;
using quelt::MenuRule;

namespace {

// item|parent|caption|code|hand-over|window|rule; a hand-over of the
// customer/supplier editor is written "cus:C", a caption that is ours to
// choose "*".
const char *const kExpected[] = {
    "N14|N13|&公司設定|A01||sysset|child",
    "N15|N13|&使用者權限|A02||Taccount|child",
    "N42|N13|&倉庫設定|A03||storebase|child",
    "N50|N13|&常用資料設定|A04||custype|child",
    "N59|N13|&貨運行設定|A05||expset|child",
    "N17|N16|&客戶資料|B01|cus:C|cusinput|child",
    "N18|N16|&產品資料|B02||Tproduct|child",
    "N5|N16|&廠商資料|B03|cus:S|cusinput_2|child",
    "N3|N16|產品&型錄|B04||catlog|child",
    "N67|N16|&公告設定|B05||boardset|child",
    "N291|N16|產品&價格設定|B06||itembase|child",
    "N69|N16|&單據報表||||submenu",
    "N70|N69|&客戶/廠商標籤|B01||Tclabel|print dialog",
    "N71|N69|&產品標籤|B02||Tplabel|print dialog",
    "N97|N69|客戶廠商&資料表|E07||stocklist7|child",
    "N282|N46|&活動管理|C08||active_F|child",
    "N286|N46|&任務回報|C09||active1_F|child",
    "N283|N46|&提案管理|R08|提案|order_5|child",
    "N287|N46|||||separator",
    "N121|N46|&約會行程|C04||schudle|child",
    "N122|N46|&應酬支出|C05||social|child",
    "N48|N46|發送&電子報|C02||sendmail|child",
    "N47|N46|&客戶資料查詢|C03||chislist|child",
    "N49|N46|客戶洽談&統計|C01||cushis|child",
    "N126|N46|統&計分析||||submenu",
    "WORD1|N126|&WORD套印|C07||custoword|child",
    "N125|N126|&應酬支出統計|C06||serlist4|child",
    "N127|N126|客戶&資料分析|L03||canaly3|child",
    "N128|N126|客戶洽&談分析|L04||canaly4|child",
    "N66|N26|&報價單|R01|報價|order|child",
    "N37|N26|&訂購單|R02|訂購|order_2|child",
    "N27|N26|&採購單|R03|採購|order_3|child",
    "N137|N26|&詢價單|R04|詢價|order_4|child",
    "N129|N26|&訂單轉採購|R05||order_po|child",
    "N208|N26|&建議轉採購|R07||order_po2|child",
    "N72|N26|&單據報表||||submenu",
    "N73|N72|&報價單列印|R01|報價|stockrep|document print",
    "N74|N72|&訂購單列印|R02|訂購|stockrep|document print",
    "N75|N72|&採購單列印|R03|採購|stockrep|document print",
    "N201|N72|&詢價單列印|R04|詢價|stockrep|document print",
    "N247|N72|||||separator",
    "N106|N72|&圖片報價單|R01|報價|picrep|document print",
    "N107|N72|圖&片訂購單|R02|訂購|picrep|document print",
    "N108|N72|圖片採&購單|R03|採購|picrep|document print",
    "N202|N72|圖片詢&價單|R04|詢價|picrep|document print",
    "N248|N72|||||separator",
    "EXCEL1|N72|&EXCEL 套印|R06||excelrep|print dialog",
    "N76|N72|採購未&進明細表|E08|採購|stocklist8|child",
    "N77|N72|訂購未&出明細表|E081|訂購|stocklist8_1|child",
    "N19|N1|&銷貨單|D01|銷貨|stock|child",
    "N20|N1|銷&退單|D02|銷貨退回|stock_2|child",
    "N21|N1|&進貨單|D03|進貨|stock_3|child",
    "N22|N1|進&退單|D04|進貨退回|stock_4|child",
    "N135|N1|&新品進貨|D07|進貨|stock_5|child",
    "N237|N1|&發票管理|D12||inv|child",
    "N78|N1|&單據報表||||submenu",
    "N79|N78|&銷貨單列印|D01|銷貨|stockrep|document print",
    "N80|N78|銷&退單列印|D02|銷貨退回|stockrep|document print",
    "N81|N78|&進貨單列印|D03|進貨|stockrep|document print",
    "N82|N78|進退&單列印|D04|進貨退回|stockrep|document print",
    "N249|N78|||||separator",
    "N83|N78|銷/進貨&明細表-對象別|E03||stocklist3|child",
    "N84|N78|銷/進貨明細表-&產品別|E031||stocklist3_1|child",
    "N85|N78|銷貨分&析表|E04||stocklist4|child",
    "N218|N217|廠商&託售|D09|託售|bstock_1|child",
    "N219|N217|託售&歸還|D10|託售歸還|bstock_2_1|child",
    "N220|N217|託售&盤點|D11|託售盤點|bstock_3_1|child",
    "N221|N217|&單據報表||||submenu",
    "N222|N221|託&售單列印|D09|託售|stockrep|document print",
    "N223|N221|&歸還單列印|D10|託售歸還|stockrep|document print",
    "N226|N221|託售&盤點表|E17|託售|stocklist91_3|child",
    "N250|N221|||||separator",
    "N224|N221|託售單據&未還統計|E15|託售|stocklist91|child",
    "N225|N221|廠商託售&歸還統計|E16|託售|stocklist91_2|child",
    "N38|N4|客戶&寄賣|D05|寄賣|bstock|child",
    "N39|N4|寄賣&歸還|D06|歸還|bstock_2|child",
    "N216|N4|寄賣&盤點|D08|寄賣盤點|bstock_3|child",
    "N86|N4|&單據報表||||submenu",
    "N87|N86|&寄賣單列印|D05|寄賣|stockrep|document print",
    "N88|N86|&歸還單列印|D06|歸還|stockrep|document print",
    "N207|N86|寄賣&盤點表|E13|寄賣|stocklist9_3|child",
    "N251|N86|||||separator",
    "N40|N86|寄賣單據&未還統計|E09|寄賣|stocklist9|child",
    "N130|N86|客戶寄賣&歸還統計|E13|寄賣|stocklist9_2|child",
    "N44|N43|產品&組合|S04|組合|bstoremg1|child",
    "N45|N43|產品&拆解|S05|拆解|bstoremg2|child",
    "N89|N43|&單據報表||||submenu",
    "N90|N89|&組合單列印|S04|組合|stockrep|document print",
    "N91|N89|&拆解單列印|S05|拆解|stockrep|document print",
    "N52|N51|&維修項目|M01||service_base|child",
    "N53|N51|維&修單|M02||service|child",
    "N92|N51|&單據報表||||submenu",
    "N93|N92|&維修單列印|M02||service|child",
    "N56|N92|維修&帳款統計|M05||serlist3|child",
    "N55|N92|維修&處理查詢|M04||serlist2|child",
    "N54|N92|維修項目&統計|M03||serlist1|child",
    "N289|N183|物料&結構|P00||itembom1|child",
    "N184|N183|客戶&代工單|P01|代工|indus|child",
    "N185|N183|代工&進料單|P04|進料|manuf|child",
    "N188|N183|廠商&託工單|P02|託工|indus_2|child",
    "N189|N183|託工&出料單|P041|出料|manuf_1|child",
    "N203|N183|生產&製令單|P03|製令|indus_3|child",
    "N186|N183|&生產領料單|P05|領料|manuf_2|child",
    "N187|N183|&生產入庫單|P06|入庫|manuf_3|child",
    "N190|N183|&單據報表||||submenu",
    "N191|N190|&代工單列印|P01|代工|indusrep|document print",
    "N192|N190|&託工單列印|P02|託工|indusrep|document print",
    "N193|N190|&進料單列印|P04|進料|stockrep|document print",
    "N194|N190|&出料單列印|P041|出料|stockrep|document print",
    "N195|N190|&領料單列印|P05|領料|stockrep|document print",
    "N204|N190|製&令單列印|P03|製令|indusrep|document print",
    "N196|N190|&入庫單列印|P06|入庫|stockrep|document print",
    "N252|N190|||||separator",
    "N199|N190|&代工未交統計|PR01|代工|manuflist1|child",
    "N200|N190|&託工未交統計|PR02|託工|manuflist1_1|child",
    "N197|N190|&未領料統計表|PR03||manuflist2|child",
    "j1|N190|未&入庫統計表|PR04||manuflist3|child",
    "N198|N190|&進出料明細表|PR05||manuflist4|child",
    "N24|N6|庫存&調整|S01|庫存調整|storemg1|child",
    "N25|N6|&轉貨調撥|S02|轉貨調撥|storemg1_1|child",
    "N28|N6|庫存&盤點|S03|庫存盤點|storemg2|child",
    "N94|N6|&單據報表||||submenu",
    "N95|N94|&轉貨單列印|S02|轉貨調撥|stockrep|document print",
    "N96|N94|&調整單列印|S01|庫存調整|stockrep|document print",
    "N98|N94|庫存&異動表|E01||stocklist|child",
    "N99|N94|庫存&現量表|E02||stocklist2|child",
    "N205|N94|庫存&分布表|E021||stocklist2_1|child",
    "N100|N94|進&銷存明細表|E06||stocklist6|child",
    "N10|N9|&收款管理|F02|應收|acctlist2|child",
    "N2|N9|&付款管理|F03|應付|acctlist2_1|child",
    "N101|N9|&單據報表||||submenu",
    "N102|N101|&對帳單查詢|F01||acctlist1|child",
    "N103|N101|帳款&彙總-業務別|F06||stocklist5|child",
    "N104|N101|帳款&統計-對象別|F04||acctlist3|child",
    "N105|N101|帳款統計-&業務別|F05||acctlist31|child",
    "N290|N101|銷貨&現收統計|F10||acctlist7|child",
    "N132|N101|&收/付款統計|F07||acctlist4|child",
    "N134|N101|&溢收付明細表|F08||acctlist5|child",
    "N253|N101|未結帳款&彙總表|F09||acctlist6|child",
    "N140|N138|&出納設定|CH01||cur_baseF|child",
    "N141|N138|往來&銀行|CH02||cur_bankF|child",
    "N142|N138|銀行&作業|CH06|銀行作業|cash1F|child",
    "N143|N138|&零用金管理|CH07|現金管理|cash_MF|child",
    "N144|N138|&應收票據|CH03|應收票據|note1F|child",
    "N145|N138|&應付票據|CH04|應付票據|note2F|child",
    "N146|N138|&票據處理|CH05||che_depF|child",
    "N167|N138|&單據報表||||submenu",
    "N169|N167|&票據明細表|CR01||clist1F|child",
    "N173|N167|應付票據&簽收|CR05||clist5F|child",
    "N170|N167|&未兌現票據明細|CR02||clist2F|child",
    "N246|N167|||||separator",
    "N171|N167|&零用金明細|CR03||clist3F|child",
    "N172|N167|&銀行往來明細|CR04||clist4F|child",
    "N174|N167|銀行資金&預估|CR06||clist6F|child",
    "N147|N139|&科目類別|AC01||acc_typeF|child",
    "N148|N139|&會計科目|AC02||acctF|child",
    "N149|N139|會計&開帳|AC03||finc_setF|child",
    "N255|N139|常用&分錄設定|AC09||finc_samF|child",
    "N254|N139|||||separator",
    "N256|N139|調&整分錄設定|AC10||finc_samF1|child",
    "N257|N139|調整分錄&拋轉|AC11||finc_stranF|child",
    "N258|N139|||||separator",
    "N181|N139|&傳票轉入設定|AC07||finc_modf|child",
    "N182|N139|傳票&轉入|AC08||finc_tranf|child",
    "N260|N139|||||separator",
    "N150|N139|傳票&登錄|AC04||fincF|child",
    "N151|N139|財務&過帳|AC05||fin_posF|child",
    "N152|N139|財務&結轉|AC06||finc_closeF|child",
    "N288|N139|傳票&檢查|AC12||shfinf|child",
    "N259|N139|||||separator",
    "N168|N139|&單據報表||||submenu",
    "N231|N168|&會計科目表列|FR08||flist7F|child",
    "N206|N168|&總分類帳|FR07||flist2F_1|child",
    "N176|N168|&明細分類帳|FR02||flist2F|child",
    "N177|N168|&日記帳|FR03||flist3F|child",
    "N178|N168|&現金帳|FR04||flist4F|child",
    "N242|N168|||||separator",
    "N175|N168|&試算表|FR01||flist1F|child",
    "N179|N168|&損益表|FR05|一般|flist5F|child",
    "N238|N168|&部門損益表|FR13|部門|flist5F_1|child",
    "N180|N168|&資產負債表|FR06|一般|flist6F|child",
    "N239|N168|部門資&產負債表|FR14|部門|flist6F_1|child",
    "N243|N168|||||separator",
    "N232|N168|&收入分析表|FR09|收入分析|flist8F|child",
    "N233|N168|&成本分析表|FR10|成本分析|flist9F|child",
    "N234|N168|&費用分析表|FR11|費用分析|flist10F|child",
    "N235|N168|&立沖明細報表|FR12||flist11F|child",
    "N280|N168|&現金流量表|FR14||flist12F|child",
    "N262|N261|財&產資料|FT01||forinput|child",
    "N263|N261|||||separator",
    "N264|N261|&折舊提列|FT03||forbrlist|child",
    "N265|N261|財產&異動|FT02||forchange|child",
    "N266|N261|財產&增值|FT04|財產增值|forre|child",
    "N267|N261|財產&減值|FT05|財產減值|forim|child",
    "N268|N261|||||separator",
    "N269|N261|&單據報表||||submenu",
    "N271|N269|財產&標籤列印|FT01||Tplabel_item|limited dialog",
    "N270|N269|財產&目錄表|FT06||forlist|child",
    "N272|N269|財產&異動統計|FT08||forbrlist_change|child",
    "N273|N269|財產&折舊統計|FT07||forbrlist_item|child",
    "N274|N269|財產&增減值統計|FT09||forbrlist_re|child",
    "N32|N12|客戶廠商&資料表|E07||stocklist7|child",
    "N115|N12|&銷貨統計||||submenu",
    "N31|N115|銷/進貨&明細表-對象別|E03||stocklist3|child",
    "N7|N115|銷/進貨明細表-&產品別|E031||stocklist3_1|child",
    "N215|N115|銷/進貨明細表-&業務別|E032||stocklist3_2|child",
    "N114|N115|&年度銷進貨統計|E12||stocklist12|child",
    "N41|N115|銷貨分&析表|E04||stocklist4|child",
    "N285|N115|銷貨&利潤分析表|E18||stocklist13|child",
    "N209|N115|&規格銷貨分析表|E04||stocklist4_1|child",
    "N116|N12|&庫存統計||||submenu",
    "N30|N116|庫存&現量表|E02||stocklist2|child",
    "N29|N116|庫存&異動表|E01||stocklist|child",
    "N210|N116|庫存&分布表|E021||stocklist2_1|child",
    "N23|N116|進&銷存明細表|E06||stocklist6|child",
    "N61|N116|&顏色尺寸異動|E011||stocklist_1|child",
    "N117|N12|&帳款統計||||submenu",
    "N33|N117|&應收付對帳單|F01||acctlist1|child",
    "N11|N117|帳款&彙總-業務別|F06||stocklist5|child",
    "N34|N117|帳款&統計-對象別|F04||acctlist3|child",
    "N8|N117|帳款統計-&業務別|F05||acctlist31|child",
    "N133|N117|&收/付款統計|F06||acctlist4|child",
    "N136|N117|&溢收付明細表|F08||acctlist5|child",
    "N118|N12|&批號序號統計||||submenu",
    "N60|N118|&批號庫存查詢|E10||stocklist10|child",
    "N62|N118|&批號異動查詢|E012||stocklist_2|child",
    "N68|N118|&序號查詢|E11||stocklist11|child",
    "N119|N12|&採訂購統計||||submenu",
    "N35|N119|&採購未進明細表|E08|採購|stocklist8|child",
    "N65|N119|&訂購未出明細表|E081|訂購|stocklist8_1|child",
    "N153|N12|出納&票據||||submenu",
    "N154|N153|票據&明細表|CR01||clist1F|child",
    "N155|N153|&未兌現明細|CR02||clist2F|child",
    "N156|N153|&零用金明細|CR03||clist3F|child",
    "N157|N153|&銀行往來明細|CR04||clist4F|child",
    "N158|N153|應付票據&簽收|CR05||clist5F|child",
    "N159|N153|銀行資金&預估|CR06||clist6F|child",
    "N160|N12|&會計總帳||||submenu",
    "N227|N160|&會計科目表列|FR08||flist7F|child",
    "N211|N160|&總分類帳|FR07||flist2F_1|child",
    "N162|N160|&明細分類帳|FR02||flist2F|child",
    "N163|N160|&日記帳|FR03||flist3F|child",
    "N164|N160|&現金帳|FR04||flist4F|child",
    "N244|N160|||||separator",
    "N161|N160|&試算表|FR01||flist1F|child",
    "N165|N160|&損益表|FR05|一般|flist5F|child",
    "N240|N160|部&門損益表|FR13|部門|flist5F_1|child",
    "N166|N160|&資產負債表|FR06|一般|flist6F|child",
    "N241|N160|部門資&產負債表|FR14|部門|flist6F_1|child",
    "N245|N160|||||separator",
    "N228|N160|&收入分析表|FR09|收入分析|flist8F|child",
    "N229|N160|&成本分析表|FR10|成本分析|flist9F|child",
    "N230|N160|&費用分析表|FR11|費用分析|flist10F|child",
    "N236|N160|&立沖帳明細報表|FR12||flist11F|child",
    "N281|N160|&現金流量表|FR14||flist12F|child",
    "N275|N12|&資產管理||||submenu",
    "AA1|N275|財產&標籤列印|FT01||Tplabel_item|limited dialog",
    "N276|N275|財產&目錄表|FT06||forlist|child",
    "N277|N275|財產&異動統計|FT08||forbrlist_change|child",
    "N278|N275|財產&折舊統計|FT07||forbrlist_item|child",
    "N279|N275|財產&增減值統計|FT09||forbrlist_re|child",
    "N110|N12|分析&圖表||||submenu",
    "N112|N110|&銷售統計圖表|L02||canaly2|child",
    "N111|N110|&維修服務分析|L01||canaly1|child",
    "N123|N110|&客戶資料分析|L03||canaly3|child",
    "N124|N110|客戶&洽談分析|L04||canaly4|child",
    "N36|N212|&資料連結||||submenu",
    "N120|N36|資料連結&設定|||frmSetup|plain",
    "N63|N36|&網站資料拋轉||||tool",
    "N64|N36|*||||tool",
    "N109|N36|&資料傳輸||||tool",
    "N113|N36|&資料備份||||tool",
    "N213|N212|簡&訊精靈|||send_sms|tool",
    "N58|N212|查詢&線上人數|||onlineuser|plain",
    "Help1|N212|&說明||||submenu",
    "N57|Help1|&基本說明文件||||tool",
};

// Turns a MenuRule into the word used in the last column of kExpected, so each row can be compared
// as text; for example DocumentPrint gives "document print", as in row N73.
QString ruleWord(MenuRule rule)
{
    switch (rule) {
    case MenuRule::Submenu:
        return QStringLiteral("submenu");
    case MenuRule::Separator:
        return QStringLiteral("separator");
    case MenuRule::Child:
        return QStringLiteral("child");
    case MenuRule::DocumentPrint:
        return QStringLiteral("document print");
    case MenuRule::PrintDialog:
        return QStringLiteral("print dialog");
    case MenuRule::LimitedDialog:
        return QStringLiteral("limited dialog");
    case MenuRule::Plain:
        return QStringLiteral("plain");
    case MenuRule::Tool:
        return QStringLiteral("tool");
    }
    // Reached only for a rule value that no case names; the empty word then fails the rule
    // comparison in the first test, since the rule column of a row is never empty.
    return {};
}

// Renders the hand-over column the way kExpected writes it: empty for None, the bare text for
// StockType, and "cus:" plus the text for CusinputType. For example, row N5 expects "cus:S" and
// row N20 expects "銷貨退回".
QString handOverWord(const MenuEntry &e)
{
    switch (e.handOver) {
    case HandOver::None:
        // Matches rows whose hand-over field is empty, such as N14 or any submenu or separator
        // row.
        return {};
    case HandOver::StockType:
        return e.handOverText();
    case HandOver::CusinputType:
        // The prefix tells a customer/supplier editor hand-over from a stock type that happens to
        // use the same text.
        return QStringLiteral("cus:") + e.handOverText();
    }
    return {};
}

} // namespace

// Walks mainMenuEntries and kExpected side by side, so the order of the entries is checked as well
// as every field of each one. A row that is inserted, dropped or moved shifts all later rows and
// fails from that point onward.
TEST(MenuTable, EveryItemAsTheMenuGivesIt)
{
    const auto &entries = quelt::mainMenuEntries();
    // ASSERT rather than EXPECT: the loop indexes kExpected by the entries' index, so a count
    // mismatch must stop the test before it reads past either array.
    ASSERT_EQ(entries.size(), std::size(kExpected));
    for (size_t i = 0; i < entries.size(); ++i) {
        // A row written with six bars splits into the seven fields indexed below, empty ones
        // included; for example "N287|N46|||||separator" gives an empty caption, code, hand-over
        // and window.
        const QStringList want = QString::fromUtf8(kExpected[i]).split(QLatin1Char('|'));
        const MenuEntry &e = entries[i];
        // Prints the raw row with any failure inside this iteration, because the index alone would
        // not show which item broke.
        SCOPED_TRACE(kExpected[i]);
        EXPECT_EQ(e.itemName(), want[0]);
        // The parent is held as UTF-8 bytes in the entry, so it is converted before it is compared
        // with the split field.
        EXPECT_EQ(QString::fromUtf8(e.parent), want[1]);
        // "*" marks a caption the program may choose (row N64). Only the caption check is skipped
        // for it; its code, hand-over, window and rule are still compared.
        if (want[2] != QLatin1String("*")) {
            EXPECT_EQ(e.captionText(), want[2]);
        }
        EXPECT_EQ(e.programCode(), want[3]);
        // Goes through handOverWord so the enum and its text are checked together as one field.
        EXPECT_EQ(handOverWord(e), want[4]);
        EXPECT_EQ(QString::fromUtf8(e.window), want[5]);
        // The rule is compared as its word, so a wrong enumerator shows up as readable text in the
        // failure.
        EXPECT_EQ(ruleWord(e.rule), want[6]);
    }
}

// Joins each top menu as "item caption", so a wrong order, a wrong name or a moved "&" all show up
// in one list comparison; for example "N26 採&訂購" has the accelerator on its second character.
TEST(MenuTable, SeventeenTopMenusInOrder)
{
    const QStringList want = {
        QStringLiteral("N13 &系統設定"),  QStringLiteral("N16 &基本資料"),  QStringLiteral("N46 &業務行銷"),
        QStringLiteral("N26 採&訂購"),    QStringLiteral("N1 &進出貨"),     QStringLiteral("N217 &託售管理"),
        QStringLiteral("N4 &寄賣管理"),   QStringLiteral("N43 &組裝拆解"),  QStringLiteral("N51 &維修管理"),
        QStringLiteral("N183 &製造管理"), QStringLiteral("N6 &庫存管理"),   QStringLiteral("N9 &帳款管理"),
        QStringLiteral("N138 &票據出納"), QStringLiteral("N139 &會計總帳"), QStringLiteral("N261 &財產管理"),
        QStringLiteral("N12 統計報&表"),  QStringLiteral("N212 系統工&具")};
    QStringList got;
    // Top menus carry raw UTF-8 item and caption fields, converted here before joining.
    for (const auto &top : quelt::mainTopMenus())
        got << QString::fromUtf8(top.item) + QLatin1Char(' ') + QString::fromUtf8(top.caption);
    EXPECT_EQ(got, want);
}

// The seen set starts with the top menu names, so an entry passes only if its parent is a top menu
// or an entry listed earlier. Checking the item name before inserting it also catches a name used
// twice, including one that repeats a top menu's name.
TEST(MenuTable, ItemNamesAreUniqueAndParentsComeFirst)
{
    QSet<QString> seen;
    for (const auto &top : quelt::mainTopMenus())
        seen.insert(QString::fromUtf8(top.item));
    for (const MenuEntry &e : quelt::mainMenuEntries()) {
        SCOPED_TRACE(e.item);
        // Fails for a child listed before its parent; for example N70 passes because N69, its
        // parent, is listed just before it.
        EXPECT_TRUE(seen.contains(QString::fromUtf8(e.parent)));
        // Must be checked before the insert below, or the set would always already contain the
        // name.
        EXPECT_FALSE(seen.contains(e.itemName()));
        seen.insert(e.itemName());
        // Compares addresses: findMenuEntry must return this very element of mainMenuEntries, not
        // an earlier entry with the same name.
        EXPECT_EQ(quelt::findMenuEntry(e.itemName()), &e);
    }
}

TEST(MenuTable, RulesCarryWhatTheyNeed)
{
    // The code families of the system; one more digit names a variant.
    const QRegularExpression family(
        QStringLiteral("^(A0[1-5]|B0[1-6]|C0[1-9]|R0[1-8]|D(0[1-9]|1[0-2])|S0[1-5]|M0[1-5]|P0[0-6]|P041|PR0[1-5]|"
                       "E(0[1-9]|1[0-8])|E011|E012|E021|E031|E032|E081|F(0[1-9]|10)|CH0[1-7]|CR0[1-6]|"
                       "AC(0[1-9]|1[0-2])|FR(0[1-9]|1[0-4])|FT0[1-9]|L0[1-4])$"));
    // Sorts the entries by rule: rules that open a window need a code, a window and a known form,
    // while every other rule needs neither a code nor a hand-over. For example, N120 (plain,
    // frmSetup) has a window but no code, and N63 (tool) has neither.
    for (const MenuEntry &e : quelt::mainMenuEntries()) {
        SCOPED_TRACE(e.item);
        switch (e.rule) {
        case MenuRule::Child:
        case MenuRule::DocumentPrint:
        case MenuRule::PrintDialog:
        case MenuRule::LimitedDialog:
            // The pattern is anchored at both ends, so a code must equal one family member in
            // full: E081 matches through its own alternative, while a code such as R09 or E0811
            // fails.
            EXPECT_TRUE(family.match(e.programCode()).hasMatch()) << qPrintable(e.programCode());
            // Checks the raw window field for text, and the next line checks that formName
            // resolves to a known window record.
            EXPECT_NE(QString::fromUtf8(e.window), QString());
            EXPECT_NE(quelt::findWindowByName(e.formName()), nullptr);
            break;
        // Covers every other rule, such as submenu, separator, plain and tool. None of these may
        // carry a program code or hand over a value.
        default:
            EXPECT_EQ(e.programCode(), QString());
            EXPECT_EQ(e.handOver, HandOver::None);
        }
        // Runs after the switch, so document-print items must pass the window checks above and
        // also hand over a stock type, as N73 passes "報價" to stockrep.
        if (e.rule == MenuRule::DocumentPrint) {
            EXPECT_EQ(e.handOver, HandOver::StockType);
        }
    }
}

// Spot-checks twelve windows for their lookup name, caption and kind, then requires a caption on
// every menu window. A window's kind can differ from the rule of a menu item that opens it:
// Tclabel is a "print dialog" item but a Modal window.
TEST(MenuTable, WindowsHaveNamesCaptionsAndKinds)
{
    struct Case {
        const char *name, *caption;
        quelt::WindowKind kind;
    };
    const Case cases[] = {
        {"stock", "銷貨單", quelt::WindowKind::Child},
        {"Taccount", "使用者權限設定", quelt::WindowKind::Child},
        {"Tproduct", "產品資料輸入", quelt::WindowKind::Child},
        {"Tplabel_item", "財產標籤列印", quelt::WindowKind::Modal},
        {"stockrep", "單據列印", quelt::WindowKind::Modal},
        {"onlineuser", "線上人數", quelt::WindowKind::Plain},
        {"frmSetup", "資料庫設定", quelt::WindowKind::Modal},
        {"send_sms", "發送簡訊精靈", quelt::WindowKind::Modal},
        {"flist12F", "現金流量", quelt::WindowKind::Child},
        {"service", "維修單", quelt::WindowKind::Child},
        {"custype", "常用類別設定", quelt::WindowKind::Child},
        {"Tclabel", "客戶/廠商標籤列印", quelt::WindowKind::Modal},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::WindowInfo *w = quelt::findWindowByName(QString::fromUtf8(c.name));
        // ASSERT, because the checks below dereference the record.
        ASSERT_NE(w, nullptr);
        // Compares C-string contents, so the record found must spell the key exactly and not just
        // match it loosely.
        EXPECT_STREQ(w->name, c.name);
        EXPECT_EQ(QString::fromUtf8(w->caption), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->kind, c.kind);
    }
    // This loop reaches all menu windows, not only the twelve cases above.
    for (const quelt::WindowInfo &w : quelt::menuWindows())
        EXPECT_NE(QString::fromUtf8(w.caption), QString()) << w.name;
}

// Groups non-print entries by program code and keeps the codes that open two or more different
// windows; the QMap yields the codes in key order, which fixes the expected string.
TEST(MenuTable, CodesSharedByTwoWindows)
{
    // One rights row governs both windows of these codes.
    const QString want =
        QStringLiteral("B01: Tclabel cusinput; B02: Tplabel Tproduct; E04: stocklist4 stocklist4_1; "
                       "E13: stocklist9_2 stocklist9_3; F06: acctlist4 stocklist5; FR14: flist12F flist6F_1; "
                       "FT01: Tplabel_item forinput");
    QMap<QString, QSet<QString>> windowsOf;
    for (const MenuEntry &e : quelt::mainMenuEntries())
        if (!e.programCode().isEmpty() && e.rule != MenuRule::DocumentPrint)
            windowsOf[e.programCode()].insert(QString::fromUtf8(e.window));
    QStringList shared;
    for (auto it = windowsOf.cbegin(); it != windowsOf.cend(); ++it) {
        // For example F06 opens stocklist5 from N103 and N11 and acctlist4 from N133, which gives
        // two windows, so it is listed.
        if (it.value().size() < 2)
            continue;
        // QSet order is unspecified, so the names are sorted before they are joined, giving
        // "acctlist4 stocklist5" for F06.
        QStringList names = it.value().values();
        names.sort();
        shared << it.key() + QStringLiteral(": ") + names.join(QLatin1Char(' '));
    }
    EXPECT_EQ(shared.join(QStringLiteral("; ")), want);
}

TEST(MenuTable, DocumentEditorsOpenUnderTheirKindsNameCodeAndCaption)
{
    // The menu and the kind table name each document editor alike.
    for (const quelt::DocKind &kind : quelt::docKinds()) {
        // A kind without an editor has no window to look up, so it is skipped.
        if (kind.editor == quelt::EditorFamily::None)
            continue;
        SCOPED_TRACE(kind.formName.toStdString());
        const quelt::WindowInfo *w = quelt::findWindowByName(kind.formName);
        // ASSERT, because the caption check below dereferences the window record.
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(QString::fromUtf8(w->caption), kind.caption);
        int entries = 0;
        for (const quelt::MenuEntry &e : quelt::mainMenuEntries()) {
            // Only Child entries count, so print items that reuse an editor's code and hand-over
            // are not mistaken for a second way to open the editor.
            if (e.formName() != kind.formName || e.rule != quelt::MenuRule::Child)
                continue;
            ++entries;
            EXPECT_EQ(e.programCode(), kind.progCode);
            EXPECT_EQ(e.handOverText(), kind.word);
        }
        // Exactly one: zero means the editor is missing from the menu, and two means the menu
        // opens it from more than one place.
        EXPECT_EQ(entries, 1);
    }
}
