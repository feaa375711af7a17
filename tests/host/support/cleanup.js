// Per-test teardown in reverse order of set-up, so that an app ends before the folders
// it writes to are removed. Every step runs even when an earlier one fails.
export function cleanupFor(t) {
  const steps = [];
  t.after(async () => {
    let firstError = null;
    for (const step of steps.reverse()) {
      try {
        await step();
      } catch (error) {
        firstError ??= error;
      }
    }
    if (firstError) throw firstError;
  });
  return (step) => {
    steps.push(step);
  };
}
