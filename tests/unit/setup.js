// Loaded before every unit test file (node --import): a DOM in the global scope (happy-dom)
// and an in-memory IndexedDB (fake-indexeddb), as the page modules expect in the web view.
import { GlobalRegistrator } from '@happy-dom/global-registrator';

GlobalRegistrator.register({ url: 'http://localhost/' });
await import('fake-indexeddb/auto');
