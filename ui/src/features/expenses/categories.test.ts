import { describe, expect, it } from 'vitest';
import { categoryEntries, categoryLabel, isVatDeductible, startingCategory } from './categories';
import { category } from './testData';

const active = (...names: string[]) => names.map((n) => category(n));

describe('the category an editor starts on', () => {
  it.each([
    // stored, active names, new expense, starts on
    ['Reiskosten', ['Apparatuur', 'Reiskosten'], false, 'Reiskosten'],
    ['travel', ['Apparatuur', 'Reiskosten'], false, 'Reiskosten'],
    ['travel', ['travel', 'Reiskosten'], false, 'travel'],
    // deactivated or renamed: kept, never re-filed under the first category
    ['Reiskosten', ['Apparatuur', 'Reizen'], false, 'Reiskosten'],
    ['travel', ['Apparatuur'], false, 'travel'],
    ['Reiskosten', [], false, 'Reiskosten'],
    // a new expense's default
    ['other', ['Apparatuur', 'Overig'], true, 'Overig'],
    ['other', ['Apparatuur', 'Reiskosten'], true, 'Apparatuur'],
    ['other', [], true, 'other'],
  ])('%s among %j (new: %s) starts on %s', (stored, names, isNew, expected) => {
    expect(startingCategory(stored, active(...names), isNew)).toBe(expected);
  });
});

describe('the editor category choice', () => {
  it('lists the active categories and adds a stored one that is no longer active, marked', () => {
    expect(categoryEntries(active('Apparatuur', 'Reizen'), 'Reiskosten')).toEqual([
      { value: 'Apparatuur', label: 'Apparatuur', inactive: false },
      { value: 'Reizen', label: 'Reizen', inactive: false },
      { value: 'Reiskosten', label: 'Reiskosten (inactief)', inactive: true },
    ]);
    expect(categoryEntries(active('Apparatuur'), 'travel').at(-1)).toEqual({
      value: 'travel',
      label: 'Reiskosten (inactief)',
      inactive: true,
    });
  });

  it.each([
    ['Reiskosten', ['Reiskosten']],
    ['travel', ['Reiskosten']],
    [null, ['Reiskosten']],
  ])('adds nothing for %s among %j', (stored, names) => {
    expect(categoryEntries(active(...names), stored)).toHaveLength(names.length);
  });
});

describe('deductible VAT of a category', () => {
  const cats = [category('Reiskosten', false), category('Apparatuur', true)];
  it.each([
    ['Apparatuur', true, cats],
    ['Reiskosten', false, cats],
    ['travel', false, cats],
    ['equipment', true, cats],
    ['Onbekend', true, cats],
    ['travel', true, []],
    ['Lunch', false, [{ ...category('Lunch', false), is_active: false }]],
  ] as [string, boolean, typeof cats][])('%s counts as deductible: %s', (stored, expected, list) => {
    expect(isVatDeductible(stored, list)).toBe(expected);
  });

  it('labels fixed keys with their Dutch names only', () => {
    expect([categoryLabel('travel'), categoryLabel('Reizen'), categoryLabel('toString')]).toEqual([
      'Reiskosten',
      'Reizen',
      'toString',
    ]);
  });
});
