// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge } from '../../test/fakeBridge';
import { byTestId, click, render, unmountAll } from '../../test/render';
import { PrivacySettings } from './PrivacySettings';

const state = () => {
  const s = byTestId('telemetry-switch') as HTMLButtonElement;
  return { checked: s.getAttribute('aria-checked'), disabled: s.disabled };
};

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  unmountAll();
  vi.unstubAllGlobals();
});

describe('privacy switch', () => {
  it('shows neither state and stays disabled when the choice cannot be read', async () => {
    installBridge({ telemetry_get_opt_out: () => Promise.reject('boom') });
    await render(<PrivacySettings />);
    expect(state()).toEqual({ checked: 'mixed', disabled: true });
  });

  it('stays disabled until the choice arrives', async () => {
    installBridge({ telemetry_get_opt_out: () => new Promise(() => {}) });
    await render(<PrivacySettings />);
    expect(state().disabled).toBe(true);
  });

  it('switches telemetry off and returns when storing fails', async () => {
    let store: () => Promise<unknown> = () => Promise.resolve(null);
    const bridge = installBridge({ telemetry_get_opt_out: false, telemetry_set_opt_out: () => store() });
    await render(<PrivacySettings />);
    expect(state()).toEqual({ checked: 'true', disabled: false });
    await click(byTestId('telemetry-switch'));
    expect(state()).toEqual({ checked: 'false', disabled: false });
    expect(bridge.calls.at(-1)).toEqual({ name: 'telemetry_set_opt_out', args: { optOut: true } });
    store = () => Promise.reject('disk full');
    await click(byTestId('telemetry-switch'));
    expect(state()).toEqual({ checked: 'false', disabled: false });
    expect(console.error).toHaveBeenCalledWith('Failed to update telemetry setting:', 'disk full');
  });
});
