// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExpenseCategory } from '../../lib/types';
import { testCompany } from '../../test/company';
import { installBridge } from '../../test/fakeBridge';
import { byLabel, byText, click, render, settle, typeText, unmountAll } from '../../test/render';
import { ExpenseCategoriesScreen } from './ExpenseCategoriesScreen';
import { category } from './testData';

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => {}));
afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

const screen = () => render(<ExpenseCategoriesScreen record={null} opened={1} dispatch={vi.fn()} />);
const field = (label: string) => document.querySelector<HTMLInputElement>(`[aria-label="${label}"], #${label}`)!;

describe('"Toevoegen"', () => {
  it('reads the company and creates the category on its answer as one save: an end between them refuses nothing', async () => {
    const bridge = installBridge({ get_company: testCompany, get_expense_categories: [] });
    await screen();
    await click(byText('button', 'Categorie Toevoegen'));
    await typeText(field('category-name'), 'Hardware');
    bridge.endOnceBegun();
    await click(byText('button', 'Toevoegen'));
    const sent = bridge.names();
    const created = sent.indexOf('create_expense_category');
    expect(sent.slice(created - 1, created + 1)).toEqual(['get_company', 'create_expense_category']);
    expect(bridge.calls.find((c) => c.name === 'create_expense_category')?.args.category).toMatchObject({ name: 'Hardware', company_id: testCompany.id });
    expect(bridge.saves).toEqual(['begin 1', 'end 1']);
  });
});

describe('another category\'s pencil while a rename is being saved', () => {
  it('keeps that edit open on the category as stored, and saves it; the rename is stored too', async () => {
    let stored = [category('Reiskosten'), category('Software')];
    let answerRename = () => {};
    // The commands run one at a time in the order sent: a read waits for a write sent before it.
    let queue: Promise<unknown> = Promise.resolve();
    const inTurn = <T,>(run: () => T | Promise<T>): Promise<T> => {
      const answer = queue.then(run);
      queue = answer;
      return answer;
    };
    const bridge = installBridge({
      get_company: testCompany,
      get_expense_categories: () => inTurn(() => stored),
      update_expense_category: (args: Record<string, unknown>) =>
        inTurn(() => {
          const sent = args.category as ExpenseCategory;
          const store = () => (stored = stored.map((c) => (c.id === sent.id ? { ...sent } : c)));
          // The first save waits, as on a database another program holds.
          if (sent.name !== 'Reizen') return store();
          return new Promise((resolve) => (answerRename = () => resolve(store())));
        }),
    });
    await screen();
    await click(document.querySelector('[aria-label="Reiskosten bewerken"]'));
    await typeText(byLabel('Naam') as HTMLInputElement, 'Reizen');
    await click(byText('button', 'Opslaan'));

    await click(document.querySelector('[aria-label="Software bewerken"]'));
    // Read anew behind the rename.
    expect(byText('li', 'Laden...')).not.toBeNull();
    await act(async () => answerRename());
    await settle();

    expect(byText('li', 'Laden...')).toBeNull();
    expect((byLabel('Naam') as HTMLInputElement).value).toBe('Software');
    await typeText(byLabel('Naam') as HTMLInputElement, 'Programma\'s');
    await click(byText('button', 'Opslaan'));
    expect(bridge.calls.filter((c) => c.name === 'update_expense_category').map((c) => (c.args.category as ExpenseCategory).name)).toEqual([
      'Reizen',
      'Programma\'s',
    ]);
    expect(stored.map((c) => c.name)).toEqual(['Reizen', 'Programma\'s']);
    expect(document.querySelector('[aria-label="Naam"]')).toBeNull();
  });
});
