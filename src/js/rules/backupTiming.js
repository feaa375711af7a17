// When an automatic backup is written: after a saved change, when none was written in the last
// hour or none yet on this local day (so the first change of each day always makes one), and
// always just before a change that is hard to take back (see isRiskyImport for the statement
// import; the restore, the emptied trash and a deleted account or card always are).

export const BACKUP_INTERVAL_MS = 60 * 60 * 1000;

/** A statement import of more rows than this counts as risky. */
export const RISKY_IMPORT_ROWS = 50;

/**
 * Whether a saved change at `now` calls for a backup, the newest one having been written at
 * `lastBackupAt` (null when there is none). A newest backup later than `now` (the clock was set
 * back) is treated as missing, so that backups never stop until the clock catches up.
 * @param {Date | null} lastBackupAt
 * @param {Date} now
 * @returns {boolean}
 */
export function isBackupDue(lastBackupAt, now) {
  if (!lastBackupAt || Number.isNaN(lastBackupAt.getTime())) return true;
  const elapsed = now.getTime() - lastBackupAt.getTime();
  if (elapsed < 0 || elapsed >= BACKUP_INTERVAL_MS) return true;
  return (
    lastBackupAt.getFullYear() !== now.getFullYear() ||
    lastBackupAt.getMonth() !== now.getMonth() ||
    lastBackupAt.getDate() !== now.getDate()
  );
}

/**
 * Whether importing `rowCount` statement rows is risky enough to be preceded by a backup.
 * @param {number} rowCount
 */
export function isRiskyImport(rowCount) {
  return rowCount > RISKY_IMPORT_ROWS;
}
