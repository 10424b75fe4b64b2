// SPDX-License-Identifier: MIT
// Debian's Chromium, driven by puppeteer-core, for the browser tests and the
// benchmark: found on PATH (or named by QUELMAR_CHROMIUM), started headless
// with a new empty profile and nothing that reaches the network by itself.
import { mkdtempSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import puppeteer from 'puppeteer-core';

export function findChromium() {
  const named = process.env.QUELMAR_CHROMIUM || process.env.CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH; install Debian\'s chromium or set QUELMAR_CHROMIUM');
}

export async function launchChromium() {
  const profile = mkdtempSync(join(tmpdir(), 'quelmar-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    ignoreDefaultArgs: ['--user-data-dir'],
    defaultViewport: { width: 1024, height: 720 },
  });
  const close = async () => {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}
