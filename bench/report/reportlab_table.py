"""The table of bench_report drawn on ReportLab's canvas, as a reference.

    python3 reportlab_table.py out.pdf

Builds the same 50,000 rows, draws them 50 to an A4 page (1,000 pages) with
the same header, column titles and footer, and prints "figures <milliseconds> <bytes>"
for the drawing and writing alone. Latin text is in Helvetica and Chinese in
the Traditional-Chinese CID font ReportLab knows (neither embedded).
"""

import os
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.cidfonts import UnicodeCIDFont
from reportlab.pdfgen import canvas

ROWS = 50000
PER_PAGE = 50
CJK = "MSung-Light"


def rows():
    out = []
    for i in range(ROWS):
        qty = i % 97 + 1
        out.append(("D113%07d" % i, "2024/05/%02d" % (i % 28 + 1),
                    "不鏽鋼螺絲 M%d x %d" % (i % 12 + 3, i % 50 + 10), float(qty), qty * 12.75))
    return out


def font_of(text):
    return CJK if any(ord(c) > 0x7F for c in text) else "Helvetica"


def draw(c, text, x, top, w, size, align="left", bold=False):
    """Text in the cell at x/top (mm from the top left), baseline as a 5 mm cell places it."""
    name = font_of(text)
    if bold and name == "Helvetica":
        name = "Helvetica-Bold"
    c.setFont(name, size)
    y = A4[1] - (top * mm) - size * 0.95
    left = 10 * mm + x * mm
    if align == "right":
        c.drawRightString(left + w * mm - 0.2 * mm, y, text)
    elif align == "center":
        c.drawCentredString(left + w * mm / 2, y, text)
    else:
        c.drawString(left + 0.2 * mm, y, text)


def main():
    path = sys.argv[1]
    data = rows()
    pdfmetrics.registerFont(UnicodeCIDFont(CJK))
    started = time.perf_counter()
    c = canvas.Canvas(path, pagesize=A4, pageCompression=1)
    pages = (len(data) + PER_PAGE - 1) // PER_PAGE
    columns = [("單號", 0, 30, "left"), ("日期", 30, 30, "left"), ("品名", 60, 70, "left"),
               ("數量", 130, 25, "right"), ("金額", 155, 35, "right")]
    total = 0.0
    for page in range(pages):
        draw(c, "銷貨明細表", 0, 10, 190, 12, "center", True)
        for title, x, w, align in columns:
            draw(c, title, x, 22, w, 10, align)
        c.setLineWidth(0.2 * mm)
        c.line(10 * mm, A4[1] - 27 * mm, 200 * mm, A4[1] - 27 * mm)
        for n, (no, date, name, qty, amount) in enumerate(data[page * PER_PAGE:(page + 1) * PER_PAGE]):
            top = 27 + n * 5
            total += amount
            draw(c, no, 0, top, 30, 9)
            draw(c, date, 30, top, 30, 9)
            draw(c, name, 60, top, 70, 9)
            draw(c, "{:,.0f}".format(qty), 130, top, 25, 9, "right")
            draw(c, "{:,.2f}".format(amount), 155, top, 35, 9, "right")
        draw(c, "小計 {:,.2f}".format(total), 0, 279, 100, 8)
        draw(c, "第 %d 頁 / 共 %d 頁" % (page + 1, pages), 100, 279, 90, 8, "right")
        c.showPage()
    c.save()
    elapsed = (time.perf_counter() - started) * 1000
    print("figures %.1f %d" % (elapsed, os.path.getsize(path)))


if __name__ == "__main__":
    main()
