// A report printed to PDF by the real web view: the page's printReportToPdf, the real save
// dialog driven by key events, WebKit's print operation. The file is read back with poppler's
// tools (pdfinfo, pdftotext) and its pages rendered to test-output/pdf-report/ to look at:
// A4 pages in the orientation asked, the title block on the first, the table's header and the
// page's number on each, every row whole.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { cleanupFor } from './support/cleanup.js';
import { createProfile, launchDriver, mainBooted } from './support/app.js';
import { startDisplay } from './support/display.js';
import { LOCKED_SETTINGS } from './support/fixtures.js';
import { assertLocaleInForce, localeEnvironment } from './support/locale.js';
import { repoRoot } from './support/paths.js';
import { delay, waitFor } from './support/wait.js';
import { MAIN_TITLE } from './support/windows.js';
import { focusedDialog, pressKeys, typeText, visibleWindowsOfProcess, waitForWindow } from './support/x11.js';

const run = promisify(execFile);
const pictureDir = join(repoRoot, 'test-output', 'pdf-report');

// A4 in PostScript points, as pdfinfo prints it.
const A4 = { short: 595.28, long: 841.89 };
const ROWS = 140;
const TITLE = 'Relatório de despesas por categoria';
const PERIOD = 'Janeiro a dezembro de 2026';

let display;
before(async () => {
  display = await startDisplay({ windowManager: true });
  mkdirSync(pictureDir, { recursive: true });
});
after(async () => {
  await display?.close();
});

async function startApp(defer, { locked = false, env = {} } = {}) {
  const profile = createProfile();
  defer(() => profile.remove());
  if (locked) profile.writeSettings(LOCKED_SETTINGS);
  const app = await launchDriver({ display, profile, env });
  defer(() => app.stop());
  await app.waitForPage('main', '/index.html');
  await mainBooted(app);
  return app;
}

// Puts a table of `rows` rows with eight-digit amounts into the main page and starts
// printReportToPdf on it without waiting (it completes when the dialog has closed and the print
// has ended); its outcome lands in window.__pdfOutcome.
function startPrint(app, { rows, orientation, defaultFilename, dark = false }) {
  return app.run(
    'main',
    async (request) => {
      const { printReportToPdf } = await import('./js/ui/printReport.js');
      document.body.classList.toggle('dark', request.dark);
      document.body.classList.toggle('dark-mode', request.dark);
      document.getElementById('pdfTestReport')?.remove();
      const report = document.createElement('div');
      report.id = 'pdfTestReport';
      const table = document.createElement('table');
      // The colours of the app's own tables, which follow its theme on screen.
      table.className = 'bg-white dark:bg-gray-800 dark:text-gray-100';
      const head = table.createTHead().insertRow();
      for (const label of ['Linha', 'Data', 'Descrição', 'Categoria', 'Valor']) {
        const cell = document.createElement('th');
        cell.textContent = label;
        head.append(cell);
      }
      const body = table.createTBody();
      for (let i = 1; i <= request.rows; i += 1) {
        const row = body.insertRow();
        const cents = 1234567890 + i * 1111;
        const amount = `R$ ${Math.floor(cents / 100).toLocaleString('pt-BR')},${String(cents % 100).padStart(2, '0')}`;
        for (const text of [`L${String(i).padStart(3, '0')}`, '15/03/2026', `Despesa número ${i}`, 'Moradia', amount])
          row.insertCell().textContent = text;
      }
      report.append(table);
      document.body.append(report);
      window.__pdfOutcome = undefined;
      printReportToPdf(report, {
        title: request.title,
        period: request.period,
        orientation: request.orientation,
        defaultFilename: request.defaultFilename,
      }).then(
        (result) => {
          window.__pdfOutcome = {
            result,
            status: document.getElementById('statusBar')?.textContent ?? null,
            containersLeft: document.querySelectorAll('#printReport').length,
          };
        },
        (error) => {
          window.__pdfOutcome = { error: String(error) };
        },
      );
      return true;
    },
    { rows, orientation, defaultFilename, dark, title: TITLE, period: PERIOD },
  );
}

const pdfOutcome = (app) =>
  waitFor('the PDF to be saved', () => app.run('main', () => window.__pdfOutcome ?? null), { timeout: 60000 });

// The dialog's name field has the focus; a full path replaces the suggested name.
async function answerDialog(app, mainWindow, path, key = 'Return') {
  await focusedDialog(display, app.pid, [mainWindow], 'the save dialog');
  await pressKeys(display, 'ctrl+a');
  await typeText(display, path);
  await pressKeys(display, key);
}

async function pageSizes(file) {
  const { stdout } = await run('pdfinfo', ['-f', '1', '-l', '1000', file]);
  const pages = Number(/^Pages:\s+(\d+)/m.exec(stdout)?.[1]);
  const sizes = [...stdout.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
  const rotations = [...stdout.matchAll(/^Page\s+\d+ rot:\s+(\d+)/gm)].map((m) => Number(m[1]));
  const title = /^Title:\s+(.*)$/m.exec(stdout)?.[1];
  return { pages, sizes, rotations, title };
}

async function pageText(file, page) {
  const { stdout } = await run('pdftotext', ['-layout', '-f', String(page), '-l', String(page), file, '-']);
  return stdout;
}

describe('a report printed to PDF', () => {
  // The users' own language too: GTK's print-to-file printer is found by its translated name.
  for (const [orientation, locale] of [
    ['portrait', 'pt_BR.UTF-8'],
    ['landscape', 'C.UTF-8'],
  ]) {
    test(`fills A4 pages in ${orientation} (${locale}) with the title block first and the header on every page`, async (t) => {
      const defer = cleanupFor(t);
      const env = localeEnvironment(locale);
      const app = await startApp(defer, { env });
      assertLocaleInForce(app.pid, app.stderr(), locale);
      const mainWindow = await waitForWindow(display, MAIN_TITLE);
      const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-pdf-'));
      defer(() => rmSync(folder, { recursive: true, force: true }));
      const target = join(folder, `relatorio-${orientation}.pdf`);

      await startPrint(app, { rows: ROWS, orientation, defaultFilename: 'relatorio.pdf', dark: orientation === 'landscape' });
      await answerDialog(app, mainWindow, target);
      const outcome = await pdfOutcome(app);
      assert.deepEqual(outcome, { result: true, status: 'PDF salvo.', containersLeft: 0 });
      assert.deepEqual(readdirSync(folder), [`relatorio-${orientation}.pdf`], 'no temporary file stays behind');
      // Kept and drawn before anything is checked in it, to be looked at when a check fails.
      copyFileSync(target, join(pictureDir, `${orientation}.pdf`));
      for (const old of readdirSync(pictureDir)) if (old.startsWith(`${orientation}-`)) rmSync(join(pictureDir, old));
      await run('pdftoppm', ['-r', '50', '-png', target, join(pictureDir, orientation)]);

      const { pages, sizes, rotations, title } = await pageSizes(target);
      assert.equal(title, TITLE, "the PDF's title is the report's");
      assert.ok(pages >= 3, `${pages} pages`);
      assert.equal(sizes.length, pages);
      sizes.forEach(([width, height], index) => {
        // Landscape may come as wide pages or as tall pages turned a quarter.
        const turned = rotations[index] % 180 === 90;
        const [shown, across] = turned ? [height, width] : [width, height];
        const [expectedWidth, expectedHeight] = orientation === 'portrait' ? [A4.short, A4.long] : [A4.long, A4.short];
        assert.ok(
          Math.abs(shown - expectedWidth) < 1 && Math.abs(across - expectedHeight) < 1,
          `page ${index + 1}: ${width} x ${height}`,
        );
      });

      const seen = [];
      for (let page = 1; page <= pages; page += 1) {
        const text = await pageText(target, page);
        assert.match(text, /Linha\s+Data\s+Descrição\s+Categoria\s+Valor/, `the table header on page ${page}`);
        assert.match(text, new RegExp(`Página ${page} de ${pages}\\s*$`), `the number at the foot of page ${page}`);
        const titleBlock = [TITLE, PERIOD, /Impresso em \d\d\/\d\d\/\d{4}/];
        for (const part of titleBlock) {
          const found = part instanceof RegExp ? part.test(text) : text.includes(part);
          assert.equal(found, page === 1, `the title block ${page === 1 ? 'on' : 'only on'} page 1: ${part}`);
        }
        seen.push(...[...text.matchAll(/\bL(\d{3})\b.*R\$ ([\d.]+,\d\d)/g)].map((m) => [Number(m[1]), m[2]]));
      }
      // Every row once, whole (its amount on the same line), in order: none split or lost.
      assert.deepEqual(
        seen.map(([row]) => row),
        Array.from({ length: ROWS }, (_, i) => i + 1),
      );
      assert.equal(seen[ROWS - 1][1], '12.347.234,30');

      // Dark on white, in the dark theme too (the landscape report is printed in it).
      const pictures = readdirSync(pictureDir).filter((name) => name.startsWith(`${orientation}-`) && name.endsWith('.png'));
      assert.equal(pictures.length, pages);
      for (const picture of pictures) {
        const { stdout: grey } = await run('convert', [
          join(pictureDir, picture),
          '-colorspace',
          'Gray',
          '-format',
          '%[fx:mean] %[fx:minima]',
          'info:',
        ]);
        const [lightness, darkest] = grey.split(' ').map(Number);
        assert.ok(lightness > 0.85 && darkest < 0.35, `${picture}: mostly white (${lightness}), dark text (${darkest})`);
      }
    });
  }

  test('a cancel gives false, says nothing and writes nothing', async (t) => {
    const defer = cleanupFor(t);
    const app = await startApp(defer);
    const mainWindow = await waitForWindow(display, MAIN_TITLE);
    const folder = mkdtempSync(join(tmpdir(), 'veyra-e2e-pdf-'));
    defer(() => rmSync(folder, { recursive: true, force: true }));
    await app.run('main', () => {
      document.getElementById('statusBar').textContent = '';
    });
    await startPrint(app, { rows: 5, orientation: 'portrait', defaultFilename: 'relatorio.pdf' });
    await answerDialog(app, mainWindow, join(folder, 'nunca.pdf'), 'Escape');
    assert.deepEqual(await pdfOutcome(app), { result: false, status: '', containersLeft: 0 });
    assert.deepEqual(readdirSync(folder), []);
  });

  test('is refused before unlock, without a dialog', async (t) => {
    const defer = cleanupFor(t);
    const app = await startApp(defer, { locked: true });
    const direct = await app.run('pin', () =>
      window.hostBridge.invoke('save_pdf_report', { defaultFilename: 'a.pdf', orientation: 'portrait' }).then(
        (result) => ({ result }),
        (error) => ({ error }),
      ),
    );
    assert.match(direct.error ?? '', /Acesso negado/);
    // The main page, booted behind the gate, is refused as well and says so.
    await startPrint(app, { rows: 5, orientation: 'portrait', defaultFilename: 'relatorio.pdf' });
    assert.deepEqual(await pdfOutcome(app), { result: false, status: 'Erro ao salvar o PDF.', containersLeft: 0 });
    await delay(500);
    assert.equal((await visibleWindowsOfProcess(display, app.pid)).length, 1, 'only the gate is shown');
  });
});
