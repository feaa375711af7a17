// How long tests wait for what they need to see. Every limit in the tests is written for a
// quiet machine and stretched by this factor, so that a busy two-core machine (other builds,
// a load average of 25) is slow but never fails: a timeout means the app is broken, not the
// machine busy. VEYRA_TEST_PATIENCE sets another factor.
export const PATIENCE = Number(process.env.VEYRA_TEST_PATIENCE) > 0 ? Number(process.env.VEYRA_TEST_PATIENCE) : 4;

/** `ms` stretched by the patience factor. */
export const patient = (ms) => Math.round(ms * PATIENCE);
