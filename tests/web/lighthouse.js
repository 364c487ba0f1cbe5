#!/usr/bin/env node
// Lighthouse on the built page, as a phone meets it (its mobile profile, simulated
// throttling), in Debian's chromium with no network beyond 127.0.0.1. Prints the four
// scores; exits 1 when Accessibility, Best Practices or SEO is below 100, naming the audits
// that failed. Performance depends on the machine's speed and is reported only.
//   node tests/web/lighthouse.js [--json FILE]
'use strict';
const { execFile } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve, pageDir } = require('./browser');

const checked = ['accessibility', 'best-practices', 'seo'];

function chromium() {
  if (process.env.CHROME_PATH) return process.env.CHROME_PATH;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, 'chromium');
    if (fs.existsSync(file)) return file;
  }
  throw new Error('chromium not found on PATH (scripts/setup --web installs it)');
}

function run(url, profile) {
  const flags = ['--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-default-apps', '--mute-audio',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const cli = path.join(__dirname, 'node_modules', 'lighthouse', 'cli', 'index.js');
  const args = [cli, url, '--output=json', '--output-path=stdout', '--quiet',
    `--chrome-flags=${flags.join(' ')}`, '--form-factor=mobile', '--throttling-method=simulate'];
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, { env: { ...process.env, CHROME_PATH: chromium() }, maxBuffer: 64 << 20 },
      (error, stdout, stderr) => {
        if (error) reject(new Error(`lighthouse failed: ${error.message}\n${stderr}`));
        else resolve(JSON.parse(stdout));
      });
  });
}

async function main() {
  const at = process.argv.indexOf('--json');
  const server = await serve(pageDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'sumfall-lighthouse-'));
  let report;
  try {
    report = await run(server.url, profile);
  } finally {
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  if (at > 0) fs.writeFileSync(process.argv[at + 1], JSON.stringify(report, null, 1));
  let failed = false;
  for (const [id, category] of Object.entries(report.categories)) {
    const score = Math.round(category.score * 100);
    process.stdout.write(`lighthouse: ${category.title} ${score}\n`);
    if (!checked.includes(id) || score === 100) continue;
    failed = true;
    for (const ref of category.auditRefs) {
      const audit = report.audits[ref.id];
      if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
        process.stdout.write(`  failed: ${ref.id}: ${audit.title}\n`);
      }
    }
  }
  const metric = (id) => report.audits[id] && report.audits[id].displayValue;
  process.stdout.write(`lighthouse: first contentful paint ${metric('first-contentful-paint')}, ` +
    `largest contentful paint ${metric('largest-contentful-paint')}, total blocking time ${metric('total-blocking-time')}\n`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  process.stderr.write(`${e.stack || e}\n`);
  process.exit(2);
});
