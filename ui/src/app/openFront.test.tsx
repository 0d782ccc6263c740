// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FrameAction, FrontRecords, FrontScreen } from '../lib/navigation';
import { useReopen } from '../lib/unsavedChanges';
import { installBridge } from '../test/fakeBridge';
import { render, unmountAll } from '../test/render';
import { openFront } from './openFront';

function Editor({ screen, unsaved }: { screen: FrontScreen; unsaved: boolean }) {
  useReopen(screen, null, 0, () => unsaved, () => {});
  return null;
}

afterEach(unmountAll);

describe('opening a screen from the menu over an editor', () => {
  it.each<[string, FrontScreen, boolean, FrontScreen, boolean | null, boolean]>([
    // what, editor shown, its input unsaved, screen opened, answer to the question (null: not asked), opened
    ['covers unsaved input, user lets it go', 'expense_editor', true, 'invoice_editor', true, true],
    ['covers unsaved input, user keeps it', 'expense_editor', true, 'invoice_editor', false, false],
    ['covers a saved form', 'expense_editor', false, 'invoice_editor', null, true],
    ['opens behind the shown editor', 'offerte_editor', true, 'invoice_editor', null, true],
    ['opens the same editor again (it asks itself)', 'invoice_editor', true, 'invoice_editor', null, true],
  ])('%s', async (_what, shown, unsaved, opened, answer, dispatched) => {
    const bridge = installBridge({ dialog_ask: answer });
    await render(<Editor screen={shown} unsaved={unsaved} />);
    const dispatch = vi.fn<(a: FrameAction) => void>();
    const front = { [shown]: null } as Partial<FrontRecords>;
    const action = { type: 'open', screen: opened, record: null } as Extract<FrameAction, { type: 'open' }>;

    await openFront(front, action, dispatch);

    expect(bridge.names().includes('dialog_ask')).toBe(answer !== null);
    expect(dispatch.mock.calls).toEqual(dispatched ? [[action]] : []);
  });
});
