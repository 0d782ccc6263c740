import { describe, expect, it } from 'vitest';
import { checkContactForm, contactToSave, formFromContact, fullName, initials, primaryContact, type ContactForm } from './contactForm';
import { isPlainClick, mapsUrl, opensOutside, websiteUrl } from './links';
import { contact } from './testRecords';

const valid: ContactForm = { ...formFromContact(null), firstName: 'Jan', lastName: 'Vries' };

describe('the contact checks', () => {
  it.each([
    [{}, null],
    [{ firstName: '   ' }, 'Vul een voor- en achternaam in.'],
    [{ lastName: '' }, 'Vul een voor- en achternaam in.'],
    [{ receivesInvoices: true }, 'Vul een e-mailadres in om facturen te kunnen ontvangen.'],
    [{ receivesInvoices: true, email: 'jan@voorbeeld.nl' }, null],
    [{ receivesInvoices: false, email: '' }, null],
  ] as [Partial<ContactForm>, string | null][])('%j', (change, message) => {
    expect(checkContactForm({ ...valid, ...change })).toBe(message);
  });
});

describe('the contact record', () => {
  it('stores a new contact with trimmed names, empty fields as none and no creation time', () => {
    const saved = contactToSave({ ...valid, firstName: ' Jan ', middleName: 'de', isPrimary: true }, null, 'b9');
    expect(saved).toEqual({
      id: '',
      business_id: 'b9',
      gender: null,
      first_name: 'Jan',
      middle_name: 'de',
      last_name: 'Vries',
      role: null,
      email: null,
      phone: null,
      is_primary: true,
      receives_invoices: false,
      notes: null,
    });
    expect('created_at' in saved).toBe(false);
  });

  it('keeps the id and the notes of an opened contact', () => {
    const opened = contact({ id: 'p7', gender: 'female', notes: 'Bellen na 10 uur\nniet op vrijdag', role: 'Inkoop' });
    const saved = contactToSave(formFromContact(opened), opened, 'b1');
    expect(saved).toMatchObject({ id: 'p7', gender: 'female', notes: 'Bellen na 10 uur\nniet op vrijdag', role: 'Inkoop' });
  });

  it.each([
    [contact({ first_name: 'jan', last_name: 'vries' }), 'JV', 'jan vries'],
    [contact({ first_name: 'Jan', middle_name: 'van de', last_name: 'Berg' }), 'JB', 'Jan van de Berg'],
    [contact({ first_name: '', last_name: 'Berg' }), 'B', 'Berg'],
    [contact({ first_name: '', last_name: '' }), '?', ''],
  ])('%j shows as %s, %j', (c, avatar, name) => {
    expect(initials(c)).toBe(avatar);
    expect(fullName(c)).toBe(name);
  });

  it('takes the primary contact, else the first listed', () => {
    const a = contact({ id: 'a' });
    const b = contact({ id: 'b', is_primary: true });
    expect(primaryContact([a, b])?.id).toBe('b');
    expect(primaryContact([a, contact({ id: 'c' })])?.id).toBe('a');
    expect(primaryContact([])).toBeNull();
  });
});

describe('links that open outside', () => {
  it.each([
    ['acme.nl', 'https://acme.nl'],
    ['www.acme.nl/contact', 'https://www.acme.nl/contact'],
    ['http://acme.nl', 'http://acme.nl'],
    ['https://acme.nl', 'https://acme.nl'],
  ])('the website %s opens %s', (website, url) => {
    expect(websiteUrl(website)).toBe(url);
  });

  it('asks the map for the encoded address', () => {
    expect(mapsUrl('Laan 3, 1234 AB Ede & Co')).toBe('https://www.google.com/maps?q=Laan%203%2C%201234%20AB%20Ede%20%26%20Co');
  });

  it.each([
    ['https://acme.nl', true],
    ['HTTP://acme.nl', true],
    ['mailto:jan@acme.nl', true],
    ['tel:0101234567', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['httpacme.nl', false],
  ])('%s may open outside: %s', (url, allowed) => {
    expect(opensOutside(url)).toBe(allowed);
  });

  it.each([
    [{ button: 0, metaKey: false, altKey: false, defaultPrevented: false }, true],
    [{ button: 1, metaKey: false, altKey: false, defaultPrevented: false }, false],
    [{ button: 0, metaKey: true, altKey: false, defaultPrevented: false }, false],
    [{ button: 0, metaKey: false, altKey: true, defaultPrevented: false }, false],
    [{ button: 0, metaKey: false, altKey: false, defaultPrevented: true }, false],
  ])('%j is a plain click: %s', (click, plain) => {
    expect(isPlainClick(click)).toBe(plain);
  });
});
