// The sprite pack's first sheet, which the page reads alone before its first picture, holds
// every sprite the title draws in its first frames (the game run under Node with the draw
// trace) and the house banner the page lays over it.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { pageDir } = require('./browser');

describe('the sprite pack', () => {
  it('has what the title draws on its first sheet', () => {
    const pack = JSON.parse(fs.readFileSync(path.join(pageDir, 'assets', 'sprites.json'), 'utf8'));
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'sumfall-title-'));
    try {
      const trace = path.join(dir, 'trace.jsonl');
      execFileSync(path.join(__dirname, '..', '..', 'scripts', 'sumfall-node'), ['--headless', '--seed', '3',
        '--frames', '30', '--trace-draw', '--save-dir', dir, '--trace', trace],
      { env: Object.assign({}, process.env, { SUMFALL_WEB_BUILD: pageDir }), stdio: 'pipe' });
      const drawn = new Set(['spr_house_banner_0']);
      for (const line of fs.readFileSync(trace, 'utf8').split('\n').filter(Boolean)) {
        const frame = JSON.parse(line);
        assert.strictEqual(frame.screen, 'menu');
        for (const op of frame.draw) if (op.op === 'sprite') drawn.add(op.name + '_' + op.frame);
      }
      assert.ok(drawn.size > 10, [...drawn].join(' '));
      const elsewhere = [...drawn].filter((key) => !(pack.frames[key] && pack.frames[key][0] === 0));
      assert.deepStrictEqual(elsewhere, [], 'drawn on the title but not on the first sheet');
      assert.ok(pack.sheets.length > 1);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
