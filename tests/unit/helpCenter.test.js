// The help centre's outside addresses come only from the build information, and only
// usable ones: anything else leaves its entry hidden (null).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { helpCenterLinks, helpTopicContent } from '../../src/js/features/helpCenter.js';
import { BUILD_INFO } from '../../src/js/core/buildInfo.js';

const NONE = { update: null, whatsapp: null, form: null, email: null };

test('a build that gives no address shows none', () => {
  assert.deepEqual(helpCenterLinks(BUILD_INFO), NONE);
  assert.equal(BUILD_INFO.productName, 'Veyra');
});

test('each setting becomes its address, or null when it is not usable', () => {
  const cases = [
    [{ updateUrl: 'https://exemplo.test/versoes' }, { update: 'https://exemplo.test/versoes' }],
    [{ updateUrl: '  http://exemplo.test  ' }, { update: 'http://exemplo.test/' }],
    [{ updateUrl: 'javascript:alert(1)' }, {}],
    [{ updateUrl: 'ftp://exemplo.test' }, {}],
    [{ updateUrl: 'exemplo.test' }, {}],
    [{ supportFormUrl: 'https://exemplo.test/suporte?x=1' }, { form: 'https://exemplo.test/suporte?x=1' }],
    [{ supportFormUrl: 'file:///etc/passwd' }, {}],
    [
      { supportWhatsapp: '+55 (11) 98765-4321' },
      { whatsapp: 'https://wa.me/5511987654321?text=Ol%C3%A1!%20Preciso%20de%20ajuda%20com%20o%20Veyra.' },
    ],
    [{ supportWhatsapp: '1234' }, {}],
    [{ supportWhatsapp: '55119876abc' }, {}],
    [{ supportEmail: 'ajuda@exemplo.test' }, { email: 'mailto:ajuda@exemplo.test' }],
    [{ supportEmail: 'ajuda@exemplo.test?bcc=x@y.z' }, {}],
    [{ supportEmail: 'ajuda@exemplo.test?subject=oi' }, {}],
    [{ supportEmail: 'sem-arroba' }, {}],
    [{ supportEmail: 'a b@exemplo.test' }, {}],
    [{ updateUrl: '', supportWhatsapp: '', supportFormUrl: '', supportEmail: '' }, {}],
  ];
  for (const [info, expected] of cases) {
    assert.deepEqual(helpCenterLinks({ ...BUILD_INFO, ...info }), { ...NONE, ...expected }, JSON.stringify(info));
  }
});

test('a help page becomes its reading part, with its pictures addressed from the page and no scripts', () => {
  const html = `<!DOCTYPE html><html lang="pt-BR"><head><script src="./x.js"></script></head><body>
    <nav>menu</nav><main class="help-page"><h1>1.1 — Título</h1><script>alert(1)</script>
    <figure><img src="./img/1-1.png" alt="A janela"></figure></main></body></html>`;
  const content = helpTopicContent(html, 'veyra://app/help/1-1.html');
  assert.equal(content.querySelector('h1').textContent, '1.1 — Título');
  assert.equal(content.querySelectorAll('script').length, 0);
  assert.equal(content.querySelector('img').getAttribute('src'), 'veyra://app/help/img/1-1.png');
  assert.equal(content.textContent.includes('menu'), false);

  assert.equal(helpTopicContent('<html><body><p>sem conteúdo</p></body></html>', 'veyra://app/help/x.html'), null);
});
