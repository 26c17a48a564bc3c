#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the seed corpora of fuzz_xml and fuzz_container: a few small, valid inputs built byte by byte
# from the container layout. Run from anywhere; it writes beside itself.
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DECL = '<?xml version="1.0" encoding="UTF-16"?>'


def utf16(s):
    return s.encode('utf-16-le')


def entry(name, content):
    return struct.pack('<i', len(name)) + utf16(name) + struct.pack('<q', len(content)) + content


def container(entries, xml):
    body = b''.join(entries)
    return body + struct.pack('<i', len(xml)) + utf16(xml) + struct.pack('<q', len(body))


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, 'corpus', folder), exist_ok=True)
    with open(os.path.join(HERE, 'corpus', folder, name), 'wb') as f:
        f.write(data)


xml_texts = {
    'child-with-escaped-text': DECL + '<Root><Child>a&lt;b</Child></Root>',
    'last-text-wins': '<A>one<B></B>two</A>',
    'cdata-lower-case': '<A><![cdata[x<y]]></A>',
    'two-top-level': DECL + '<A><B>1</B></A><C></C>',
    'unclosed': '<A><B><C>text',
    'card': DECL + '<Card><Width>90</Width><Height>50</Height><Color>clRed</Color>'
                   '<Date>5.3.2015 9:7:3</Date><Visible>-1</Visible><Scale>0,5</Scale></Card>',
}
for name, text in xml_texts.items():
    write('fuzz_xml', name + '.utf16', utf16(text))
    write('fuzz_xml', name + '.utf8', text.encode('utf-8'))

write('fuzz_container', 'no-entries', container([], DECL + '<Card><Width>90</Width></Card>'))
png = entry('a.png', b'\x89PN')
write('fuzz_container', 'one-entry', container(
    [png], DECL + '<Card><PictureUser>/home/u/a.png<BeginPos>0</BeginPos></PictureUser></Card>'))
jpg = entry('photo.jpg', bytes(range(40)))
write('fuzz_container', 'two-entries-nested', container(
    [png, jpg], DECL + '<Card><Layer><Pic>/x/a.png<BeginPos>0</BeginPos></Pic></Layer>'
                       '<Layer><Pic>/x/photo.jpg<BeginPos>25</BeginPos></Pic></Layer>'
                       '<Gallery>\\Data\\Images\\x.jpg<BeginPos>-1</BeginPos></Gallery></Card>'))
write('fuzz_container', 'empty-entry', container(
    [entry('gone.png', b'')], DECL + '<Card><P>/x/gone.png<BeginPos>0</BeginPos></P></Card>'))

# fuzz_paperformats: paper format files as the format editor writes them, and the older forms they take.
def paper(formats, count=None):
    parts = []
    for i, fields in enumerate(formats):
        parts.append('<PF%d>%s</PF%d>' % (i, ''.join('<%s>%s</%s>' % (k, v, k) for k, v in fields), i))
    xml = DECL + '<PaperFormat>' + ''.join(parts) + '<PFCount>%d</PFCount></PaperFormat>' % (
        len(formats) if count is None else count)
    return container([], xml)


A4 = [('Name', 'A4 - 210 x 297 мм'), ('Height', '297'), ('Width', '210'), ('Measure', '0'),
      ('PortOrient', '-1'), ('LandOrient', '0'), ('TopMg', '3'), ('LeftMg', '3'), ('BottomMg', '3'),
      ('RightMg', '3'), ('SpaceV', '5'), ('SpaceH', '5')]
LETTER = [('Name', 'Letter - 8.5 x 11 дюймов'), ('Height', '11'), ('Width', '8,5'), ('Measure', '1'),
          ('PortOrient', '0'), ('LandOrient', '-1'), ('TopMg', '0,25'), ('LeftMg', '0.625'),
          ('BottomMg', '0.25'), ('RightMg', '0.625'), ('SpaceV', '0.125'), ('SpaceH', '0.25')]
write('fuzz_paperformats', 'a4-and-letter', paper([A4, LETTER]))
write('fuzz_paperformats', 'tags-missing', paper([[('Name', 'x &amp; y')], [('Width', '90'), ('Height', '50')]]))
write('fuzz_paperformats', 'count-beyond-formats', paper([A4], count=3))
write('fuzz_paperformats', 'margins-too-large', paper([[(k, {'TopMg': '150', 'BottomMg': '147'}.get(k, v))
                                                       for k, v in A4]]))
