#pragma once

// The pictures of the home page: where each lies, what it opens and under
// which code. Shared by the page and by the program that draws the pictures.

#include "shell/menutable.h"

#include <array>

namespace quelt {

struct FlowPicture {
    int number;          // K of the files "dsb" + K + state + ".jpg"
    int left, top;       // 70 x 70 each
    const char *window;  // the window's Name, "stock"
    const char *caption; // the window's caption, also drawn on the picture
    const char *code;    // program code
    HandOver handOver;
    const char *handOverValue;
};

inline constexpr std::array<FlowPicture, 25> kFlowPictures = {{
    {3, 512, 56, "cusinput", "客戶資料", "B01", HandOver::CusinputType, "C"},
    {17, 602, 56, "cusinput_2", "廠商資料", "B03", HandOver::CusinputType, "S"},
    {2, 693, 56, "Tproduct", "產品資料輸入", "B02", HandOver::None, ""},
    {18, 784, 56, "cur_bankF", "往來銀行資料", "CH02", HandOver::None, ""},
    {15, 474, 172, "order_2", "訂購單", "R02", HandOver::StockType, "訂購"},
    {4, 582, 172, "stock", "銷貨單", "D01", HandOver::StockType, "銷貨"},
    {5, 685, 172, "stock_2", "銷退單", "D02", HandOver::StockType, "銷貨退回"},
    {8, 808, 172, "storemg1", "庫存調整", "S01", HandOver::StockType, "庫存調整"},
    {13, 474, 276, "order_3", "採購單", "R03", HandOver::StockType, "採購"},
    {6, 582, 276, "stock_3", "進貨單", "D03", HandOver::StockType, "進貨"},
    {7, 685, 276, "stock_4", "進退單", "D04", HandOver::StockType, "進貨退回"},
    {9, 808, 276, "storemg1_1", "轉貨調撥", "S02", HandOver::StockType, "轉貨調撥"},
    {23, 474, 395, "cash1F", "銀行作業", "CH06", HandOver::StockType, "銀行作業"},
    {10, 582, 395, "note1F", "應收票據管理", "CH03", HandOver::StockType, "應收票據"},
    {25, 685, 395, "fincF", "會計傳票登錄", "AC04", HandOver::None, ""},
    {11, 808, 395, "acctlist2_1", "應付結帳", "F03", HandOver::StockType, "應付"},
    {26, 474, 496, "cash_MF", "零用金管理", "CH07", HandOver::StockType, "現金管理"},
    {20, 582, 496, "note2F", "應付票據管理", "CH04", HandOver::StockType, "應付票據"},
    {19, 685, 496, "che_depF", "票據處理作業", "CH05", HandOver::None, ""},
    {12, 808, 496, "acctlist2", "應收結帳", "F02", HandOver::StockType, "應收"},
    {27, 474, 700, "service", "維修單", "M02", HandOver::None, ""},
    {28, 560, 700, "serlist1", "維修統計", "M03", HandOver::None, ""},
    {29, 646, 700, "sendmail", "電子報發送", "C02", HandOver::None, ""},
    {30, 732, 700, "cushis", "洽談統計", "C01", HandOver::None, ""},
    {31, 818, 700, "schudle", "約會行程", "C04", HandOver::None, ""},
}};

struct FlowArea {
    const char *name; // the link's objectName
    int left, top, width, height;
    const char *inscription; // drawn on the background
};

// The inscribed areas of the background, and the exit picture.
inline constexpr std::array<FlowArea, 3> kFlowAreas = {{
    {"forumLink", 64, 561, 119, 24, "技術支援論壇"},
    {"websiteLink", 5, 596, 273, 25, "官方網站：產品資訊與下載"},
    {"helpLink", 856, 608, 129, 33, "操作說明"},
}};
inline constexpr int kExitLeft = 920, kExitTop = 16, kExitWidth = 89, kExitHeight = 41;
inline constexpr int kBackgroundLeft = -2, kBackgroundWidth = 1150, kBackgroundHeight = 860;
inline constexpr int kPictureSize = 70;

/// "dsb4" + "01" + ".jpg": state 1 normal, 2 hover, 3 pressed.
inline QString flowPictureFile(int number, int state)
{
    return QStringLiteral("dsb%1%2.jpg").arg(number).arg(state, 2, 10, QLatin1Char('0'));
}

} // namespace quelt
