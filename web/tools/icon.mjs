// The page's icon, drawn here as 16x16 cells in the screen's colours: a
// yellow K between two chequered strips, on black. Written into OUT as
// icon.svg (the favicon, and the manifest's icon at any size) and as the
// PNG sizes that browsers want before they offer to install the page.
//
// Usage: node web/tools/icon.mjs OUT
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync, crc32 } from 'node:zlib';

const cells = [
  'WBWBWBWBWBWBWBWB',
  'BWBWBWBWBWBWBWBW',
  '................',
  '....YY....YY....',
  '....YY...YY.....',
  '....YY..YY......',
  '....YY.YY.......',
  '....YYYY........',
  '....YYYY........',
  '....YY.YY.......',
  '....YY..YY......',
  '....YY...YY.....',
  '....YY....YY....',
  '................',
  'WBWBWBWBWBWBWBWB',
  'BWBWBWBWBWBWBWBW',
];
const colours = { '.': [0, 0, 0], B: [0, 0, 0], W: [0xff, 0xff, 0xff], Y: [0xff, 0xff, 0x55] };
const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

// One rect a run of cells of a colour; the black ground is the first rect.
function iconSvg() {
  const rects = ['<rect width="16" height="16" fill="#000000"/>'];
  cells.forEach((row, y) => {
    for (const run of row.matchAll(/([WY])\1*/g)) {
      rects.push(`<rect x="${run.index}" y="${y}" width="${run[0].length}" height="1" fill="${hex(colours[run[1]])}"/>`);
    }
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" shape-rendering="crispEdges">${rects.join('')}</svg>\n`;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// The cells scaled to size x size pixels (size a multiple of 16), as an RGB PNG.
function iconPng(size) {
  const scale = size / 16;
  const rows = [];
  for (let y = 0; y < size; ++y) {
    const row = Buffer.alloc(1 + size * 3);  // filter byte 0: none
    for (let x = 0; x < size; ++x) {
      Buffer.from(colours[cells[Math.floor(y / scale)][Math.floor(x / scale)]]).copy(row, 1 + x * 3);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, no filter, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

const out = process.argv[2];
writeFileSync(join(out, 'icon.svg'), iconSvg());
for (const size of [192, 512]) writeFileSync(join(out, `icon-${size}.png`), iconPng(size));
