#!/usr/bin/env python3
"""Writes the small hostile files the office tests and fuzzers start from.

Each file is a few KB and shows one fault; the large ones (a member that
inflates past its limit) are made by the tests themselves. Run from any
folder: python3 make.py

xls-freexl-overread.xls is not made here: fuzz_xls found it, and freexl
1.0.6 reads past a stack buffer while converting one of its strings. The
tests open it through quelt-xlsread, where freexl runs apart.
"""
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def write_zip(name, members):
    with zipfile.ZipFile(os.path.join(HERE, name), 'w', zipfile.ZIP_DEFLATED) as z:
        for member, text in members:
            info = zipfile.ZipInfo(member, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text)


def nested_docx(name='nested.docx', depth=10000):
    # `depth` elements around a paragraph and as many inside it, around
    # the run that holds the marker.
    inner = '<w:r><w:t>&lt;#cus_name&gt;</w:t></w:r>'
    paragraph = '<w:p>' + '<w:smartTag>' * depth + inner + '</w:smartTag>' * depth + '</w:p>'
    body = '<w:customXml>' * depth + paragraph + '</w:customXml>' * depth
    document = f'<?xml version="1.0" encoding="UTF-8"?><w:document {W}><w:body>{body}</w:body></w:document>'
    write_zip(name, [('word/document.xml', document)])


WORKBOOK = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
        'Target="worksheets/sheet1.xml"/></Relationships>')


def sheet(rows):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
            + rows + '</sheetData></worksheet>')


def workbook(name, sheet_xml, shared=None):
    members = [('xl/workbook.xml', WORKBOOK), ('xl/_rels/workbook.xml.rels', RELS),
               ('xl/worksheets/sheet1.xml', sheet_xml)]
    if shared is not None:
        members.append(('xl/sharedStrings.xml', shared))
    write_zip(name, members)


def spreadsheets():
    # 20,000 rows, each naming the last column a sheet may have.
    row = '<row><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="XFD1" t="inlineStr"><is><t>x</t></is></c></row>'
    workbook('far-columns.xlsx', sheet(row * 20000))
    uses_text = sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>5</v></c></row>'
                      '<row r="2"><c r="A2" t="s"><v>3</v></c></row>')
    sst = ('<?xml version="1.0" encoding="UTF-8"?>'
           '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1">'
           '<si><t>螺絲</t></si>')
    workbook('strings-missing.xlsx', uses_text)
    workbook('strings-broken.xlsx', uses_text, sst)  # the closing </sst> is gone
    workbook('strings-short.xlsx', uses_text, sst + '</sst>')  # A2 asks for a fourth string


def csv():
    with open(os.path.join(HERE, 'open-quote.csv'), 'w', encoding='utf-8', newline='') as f:
        f.write('編號,名稱,數量\r\n1,螺絲,10\r\n2,"螺帽,20\r\n3,墊片,30\r\n4,彈簧,40\r\n')


def xls():
    with open(os.path.join(HERE, '..', 'orders.xls'), 'rb') as f:
        good = bytearray(f.read())

    def patched(name, offset, value):
        data = bytearray(good)
        struct.pack_into('<I', data, offset, value)
        with open(os.path.join(HERE, name), 'wb') as out:
            out.write(data)

    patched('xls-fat-outside.xls', 0x4C, 0x00FFFFF0)      # the first FAT sector lies past the end
    patched('xls-directory-outside.xls', 0x30, 0x7FFFFFF0)  # so does the directory
    data = bytearray(good)
    struct.pack_into('<H', data, 0x1E, 16)                # 64 KB sectors in a 6 KB file
    with open(os.path.join(HERE, 'xls-sector-size.xls'), 'wb') as out:
        out.write(data)
    with open(os.path.join(HERE, 'xls-truncated.xls'), 'wb') as out:
        out.write(good[:300])


if __name__ == '__main__':
    nested_docx()
    nested_docx('nested-deep.docx', 100000)
    spreadsheets()
    csv()
    xls()
