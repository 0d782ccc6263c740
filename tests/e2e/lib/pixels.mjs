// What the window shows, read from its rendered pixels: a screenshot decoded
// and the contrast of the text inside a field (or any box) against its ground.
import zlib from 'node:zlib';
import { screenshot } from './harness.mjs';

// The pixels of an 8-bit RGB or RGBA PNG, as WebDriver's screenshots are.
function decodePng(png) {
  let width, height, channels;
  const data = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [chunk.readUInt32BE(0), chunk.readUInt32BE(4)];
      if (chunk[8] !== 8 || ![2, 6].includes(chunk[9]) || chunk[12] !== 0) throw new Error('not an 8-bit RGB(A) PNG without interlace');
      channels = chunk[9] === 6 ? 4 : 3;
    }
    if (type === 'IDAT') data.push(chunk);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const guess = left + up - upLeft;
      const [toLeft, toUp, toUpLeft] = [left, up, upLeft].map((v) => Math.abs(guess - v));
      const predicted = [
        0,
        left,
        up,
        (left + up) >> 1,
        toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft,
      ][filter];
      pixels[y * stride + x] = (raw[y * (stride + 1) + 1 + x] + predicted) & 255;
    }
  }
  return { width, channels, pixels };
}

// WCAG's relative luminance and contrast ratio.
const luminance = (rgb) =>
  rgb
    .map((c) => c / 255)
    .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
    .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
const contrast = (a, b) => {
  const [lighter, darker] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (lighter + 0.05) / (darker + 0.05);
};

// The text of a field against the field, as painted: the field's colour is
// the one most of the inside of its box has, the text's the pixel that stands
// out most from it. The border and its rounded corners are left out.
export async function textContrast(driver, field) {
  const [painted] = await paintedTexts(driver, [field]);
  return painted.contrast;
}

// The same for several elements, read off one screenshot: for each, the
// contrast of its text and the colour of its ground (the one most of the
// inside of its box has), as [r, g, b]. The boxes of `without` are left out
// of every element's: a button drawn over a field.
export async function paintedTexts(driver, elements, without = []) {
  const shot = decodePng(Buffer.from(await screenshot(driver), 'base64'));
  const boxesOf = (list) =>
    driver.executeScript(
      'return [...arguments].map((e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height].map((v) => Math.round(v * devicePixelRatio)); });',
      ...list,
    );
  const [boxes, leftOut] = [await boxesOf(elements), without.length > 0 ? await boxesOf(without) : []];
  const isLeftOut = (x, y) => leftOut.some(([l, t, w, h]) => x >= l && x < l + w && y >= t && y < t + h);
  const inset = 6;
  return boxes.map(([left, top, width, height]) => {
    const inside = [];
    for (let y = top + inset; y < top + height - inset; y++)
      for (let x = left + inset; x < left + width - inset; x++) {
        if (isLeftOut(x, y)) continue;
        const at = (y * shot.width + x) * shot.channels;
        inside.push([shot.pixels[at], shot.pixels[at + 1], shot.pixels[at + 2]]);
      }
    const counts = new Map();
    for (const rgb of inside) counts.set(rgb.join(), (counts.get(rgb.join()) ?? 0) + 1);
    const ground = [...counts].reduce((most, entry) => (entry[1] > most[1] ? entry : most))[0].split(',').map(Number);
    return { contrast: inside.reduce((most, rgb) => Math.max(most, contrast(rgb, ground)), 1), ground };
  });
}
