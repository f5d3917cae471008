#pragma once

// The pictures of the home page: where each lies, what it opens and under
// which code. Shared by the page and by the program that draws the pictures.

#include "shell/menutable.h"

#include <array>

namespace quelt {

struct FlowPicture {
    const char *image;        // component name, "Image2"
    int number;               // K of the files "dsb" + K + state + ".jpg"
    int left, top;            // 70 x 70 each
    const char *windowClass;  // "Tstock"
    const char *caption;      // the window's caption, also drawn on the picture
    const char *code;         // program code
    HandOver handOver;
    const char *handOverValue;
};

inline constexpr std::array<FlowPicture, 20> kFlowPictures = {{
    {"Image7", 3, 512, 56, "Tcusinput", "客戶資料", "B01", HandOver::CusinputType, "C"},
    {"Image8", 17, 602, 56, "Tcusinput_2", "廠商資料", "B03", HandOver::CusinputType, "S"},
    {"Image6", 2, 693, 56, "TTproduct", "產品資料輸入", "B02", HandOver::None, ""},
    {"Image17", 18, 784, 56, "Tcur_bankF", "往來銀行資料", "CH02", HandOver::None, ""},
    {"Image16", 15, 474, 172, "Torder_2", "訂購單", "R02", HandOver::StockType, "訂購"},
    {"Image2", 4, 582, 172, "Tstock", "銷貨單", "D01", HandOver::StockType, "銷貨"},
    {"Image3", 5, 685, 172, "Tstock_2", "銷退單", "D02", HandOver::StockType, "銷貨退回"},
    {"Image9", 8, 808, 172, "Tstoremg1", "庫存調整", "S01", HandOver::StockType, "庫存調整"},
    {"Image14", 13, 474, 276, "Torder_3", "採購單", "R03", HandOver::StockType, "採購"},
    {"Image4", 6, 582, 276, "Tstock_3", "進貨單", "D03", HandOver::StockType, "進貨"},
    {"Image5", 7, 685, 276, "Tstock_4", "進退單", "D04", HandOver::StockType, "進貨退回"},
    {"Image10", 9, 808, 276, "Tstoremg1_1", "轉貨調撥", "S02", HandOver::StockType, "轉貨調撥"},
    {"Image23", 23, 474, 395, "Tcash1F", "銀行作業", "CH06", HandOver::StockType, "銀行作業"},
    {"Image11", 10, 582, 395, "Tnote1F", "應收票據管理", "CH03", HandOver::StockType, "應收票據"},
    {"Image25", 25, 685, 395, "TfincF", "會計傳票登錄", "AC04", HandOver::None, ""},
    {"Image12", 11, 808, 395, "Tacctlist2_1", "應付結帳", "F03", HandOver::StockType, "應付"},
    {"Image26", 26, 474, 496, "Tcash_MF", "現金管理", "CH07", HandOver::StockType, "現金管理"},
    {"Image20", 20, 582, 496, "Tnote2F", "應付票據管理", "CH04", HandOver::StockType, "應付票據"},
    {"Image19", 19, 685, 496, "Tche_depF", "票據處理作業", "CH05", HandOver::None, ""},
    {"Image15", 12, 808, 496, "Tacctlist2", "應收結帳", "F02", HandOver::StockType, "應收"},
}};

struct FlowArea {
    const char *name;  // "SpeedButton15"
    int left, top, width, height;
    const char *inscription;  // drawn on the background
};

// The inscribed areas of the background, and the exit picture.
inline constexpr std::array<FlowArea, 3> kFlowAreas = {{
    {"SpeedButton15", 64, 561, 119, 24, "技術支援論壇"},
    {"SpeedButton16", 5, 596, 273, 25, "官方網站：產品資訊與下載"},
    {"SpeedButton18", 856, 608, 129, 33, "操作說明"},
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
