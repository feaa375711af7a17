// A private D-Bus session bus for one test file, so the application's single-instance
// registration meets only the instances the test starts (never a desktop's real one).
import { startProcess } from './processes.js';
import { withTimeout } from './wait.js';

export async function startSessionBus() {
  const daemon = startProcess('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const address = await withTimeout(
    new Promise((resolve, reject) => {
      let text = '';
      daemon.child.stdout.setEncoding('utf8');
      daemon.child.stdout.on('data', (chunk) => {
        text += chunk;
        const line = text.split('\n');
        if (line.length > 1) resolve(line[0].trim());
      });
      daemon.child.stdout.on('end', () => reject(new Error(`dbus-daemon gave no address: ${daemon.stderr()}`)));
    }),
    10000,
    'dbus-daemon to print its address',
  );
  return { address, env: { DBUS_SESSION_BUS_ADDRESS: address }, close: () => daemon.stop() };
}
