// Imported first by the page's entry module: modules run in import order, so the read of the
// stored state starts before the rest of the page's code runs, and the database works while
// the page gets ready.
import { startEarlyStateRead } from './databaseService.js';

startEarlyStateRead();
