import { describe, expect, it } from 'vitest';
import { actionDisabled, actionText, actionTooltip, type ActionBarAction } from './ActionBar';

const base: ActionBarAction = { id: 'save', label: 'Opslaan' };

describe('action bar buttons', () => {
  it.each([
    ['plain', {}, false, 'Opslaan', false, 'Opslaan'],
    ['with tooltip', { tooltip: 'Sla op' }, false, 'Sla op', false, 'Opslaan'],
    ['disabled with reason', { disabled: true, disabledReason: 'Niets gewijzigd', tooltip: 'Sla op' }, false, 'Niets gewijzigd', true, 'Opslaan'],
    ['disabled without reason', { disabled: true, tooltip: 'Sla op' }, false, 'Sla op', true, 'Opslaan'],
    ['disabled with neither', { disabled: true }, false, 'Opslaan', true, 'Opslaan'],
    ['loading', { loading: true, disabledReason: 'x' }, false, 'Opslaan', true, '...'],
    ['loading with label', { loading: true, loadingLabel: 'PDF maken…' }, false, 'Opslaan', true, 'PDF maken…'],
    ['in a busy bar', { tooltip: 'Sla op', disabledReason: 'x' }, true, 'Sla op', true, 'Opslaan'],
  ])('%s', (_, extra, busy, tooltip, disabled, text) => {
    const action = { ...base, ...extra };
    expect(actionTooltip(action)).toBe(tooltip);
    expect(actionDisabled(action, busy)).toBe(disabled);
    expect(actionText(action)).toBe(text);
  });
});
