// The application's two windows as the tests know them, and checks shared by test files.
import { SCREEN } from './display.js';
import { frameExtents, geometry } from './x11.js';

export const GATE_TITLE = 'Acesso Requerido';
export const MAIN_TITLE = 'Veyra';

// The window's outer rectangle on screen, frame included (no frame: the window itself).
export async function outerRect(display, id) {
  const inner = await geometry(display, id);
  const [left, right, top, bottom] = (await frameExtents(display, id)) ?? [0, 0, 0, 0];
  return { x: inner.x - left, y: inner.y - top, width: inner.width + left + right, height: inner.height + top + bottom };
}

// How far the rectangle's centre lies from the screen's centre, per axis.
export function offCentre(rect) {
  return {
    dx: Math.abs(rect.x + rect.width / 2 - SCREEN.width / 2),
    dy: Math.abs(rect.y + rect.height / 2 - SCREEN.height / 2),
  };
}
