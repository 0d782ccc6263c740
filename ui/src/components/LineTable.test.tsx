// @vitest-environment jsdom
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FormatSettings } from '../lib/format';
import type { EditorLine } from '../lib/lines';
import { byLabel, passThrough, render, unmountAll } from '../test/render';
import { LineTable } from './LineTable';

const dutch: FormatSettings = { currency_symbol: '€', decimal_separator: ',', thousands_separator: '.', date_format: 'DD-MM-YYYY' };
const texts = { heads: ['O', 'A', 'P', 'B', 'T'], price: 'Prijs', remove: (n: number) => `Weg ${n}`, descriptionPlaceholder: '' } as const;

/** A table over lines of its own, with every change and refusal it reports. */
async function table(initial: EditorLine[], zeroShown = false) {
  const changes: EditorLine[][] = [];
  const refusals: string[] = [];
  function Host() {
    const [lines, setLines] = useState(initial);
    return (
      <LineTable
        lines={lines}
        onChange={(next) => {
          changes.push(next);
          setLines(next);
        }}
        editable
        settings={dutch}
        onRefuse={(m) => refusals.push(m)}
        texts={texts}
        multilineDescription
        zeroShown={zeroShown}
      />
    );
  }
  await render(<Host />);
  return { changes, refusals };
}

const field = (label: string) => byLabel(label) as HTMLInputElement;
const stored: EditorLine = { id: 'l1', description: 'Uren', quantity: 2.125, unitPrice: 100, vatRate: 21 };

afterEach(() => {
  unmountAll();
  vi.restoreAllMocks();
});

describe('the line table', () => {
  it('leaves a number passed through exactly as it was', async () => {
    const { changes } = await table([stored, { ...stored, id: 'l2', quantity: 0, unitPrice: 0.125 }]);
    expect(field('Aantal regel 1').value).toBe('2,125');
    expect(field('Prijs regel 2').value).toBe('0,125');
    expect(field('Aantal regel 2').value).toBe('');
    for (const label of ['Aantal regel 1', 'Prijs regel 1', 'Aantal regel 2', 'Prijs regel 2']) await passThrough(field(label));
    expect(changes).toEqual([]);
    expect(document.querySelector('[data-testid="line-total-1"]')?.textContent).toBe('€ 212,50');
  });

  it('takes a typed number when the field is left, and keeps a refused one as typed', async () => {
    const { changes, refusals } = await table([stored], true);
    await passThrough(field('Aantal regel 1'), '3,5');
    expect(changes.at(-1)).toEqual([{ ...stored, quantity: 3.5 }]);
    expect(field('Aantal regel 1').value).toBe('3,50');

    await passThrough(field('Prijs regel 1'), '1e400');
    expect(changes.at(-1)).toEqual([{ ...stored, quantity: 3.5, refused: { unitPrice: '1e400' } }]);
    expect(field('Prijs regel 1').value).toBe('1e400');
    expect(field('Prijs regel 1').getAttribute('aria-invalid')).toBe('true');
    expect(refusals).toEqual(['Prijs regel 1: 1e400 is te groot. Een bedrag kan hoogstens € 1.000.000.000.000,00 zijn.']);
    expect(document.querySelector('[data-testid="line-total-1"]')?.textContent).toBe('€ 350,00');

    await passThrough(field('Prijs regel 1'), '12,5');
    expect(changes.at(-1)).toEqual([{ ...stored, quantity: 3.5, unitPrice: 12.5 }]);
    expect(field('Prijs regel 1').getAttribute('aria-invalid')).toBeNull();
  });

  it('shows the rate a line holds in its VAT choice, also one the list lacks', async () => {
    await table([{ ...stored, vatRate: 11 }, { ...stored, vatRate: 9 }]);
    const first = byLabel('BTW regel 1') as HTMLSelectElement;
    expect(first.selectedOptions[0].textContent).toBe('11%');
    expect([...first.options].map((o) => o.textContent)).toEqual(['21%', '9%', '0%', '11%']);
    expect([...(byLabel('BTW regel 2') as HTMLSelectElement).options].map((o) => o.textContent)).toEqual(['21%', '9%', '0%']);
  });
});
