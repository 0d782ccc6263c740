import { Briefcase, Mail, Phone, Settings, User } from 'lucide-react';
import { useRef, useState, type FormEvent } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { createBusinessContact, updateBusinessContact } from '../../lib/commands';
import type { FrontProps } from '../../lib/navigation';
import type { BusinessContact } from '../../lib/types';
import { checkContactForm, contactToSave, formFromContact, GENDER_CHOICES, type ContactForm } from './contactForm';
import { reportFailure } from './feedback';
import { CheckField, FrontFrame, SectionCard, TextField } from './ScreenParts';

/** Creates a contact person for a relation, or changes one. */
export function ContactEditor({ record, dispatch }: FrontProps<'contact_editor'>) {
  const { contact, businessId } = record;
  const [opened, setOpened] = useState<BusinessContact | null>(contact);
  const [form, setForm] = useState<ContactForm>(() => formFromContact(contact));
  const [saving, setSaving] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);

  // Opened again with another contact: start from it.
  if (contact !== opened) {
    setOpened(contact);
    setForm(formFromContact(contact));
  }

  const set = <K extends keyof ContactForm>(field: K) => (value: ContactForm[K]) => setForm((f) => ({ ...f, [field]: value }));

  async function save(e: FormEvent) {
    e.preventDefault();
    const problem = checkContactForm(form);
    if (problem) {
      window.alert(problem);
      return;
    }
    setSaving(true);
    try {
      const toSave = contactToSave(form, opened, businessId);
      if (opened) await updateBusinessContact(toSave);
      else await createBusinessContact(toSave);
      dispatch({ type: 'saved', screen: 'contact_editor' });
    } catch (err) {
      reportFailure('Failed to save:', err, 'Fout bij opslaan');
    } finally {
      setSaving(false);
    }
  }

  return (
    <FrontFrame
      screen="contact_editor"
      title={opened ? 'Contact Bewerken' : 'Nieuw Contact'}
      bar={
        <ActionBar
          onBack={() => dispatch({ type: 'close', screen: 'contact_editor' })}
          actions={[
            {
              id: 'save',
              label: 'Opslaan',
              primary: true,
              align: 'right',
              loading: saving,
              loadingLabel: 'Opslaan...',
              onClick: () => formRef.current?.requestSubmit(),
            },
          ]}
        />
      }
    >
      <form id="contact-form" ref={formRef} onSubmit={(e) => void save(e)} className="space-y-6">
        <SectionCard icon={<User size={20} />} title="Persoonlijke gegevens">
          <div className="space-y-4">
            <fieldset>
              <legend className="mb-2 text-sm font-medium text-text-primary">Geslacht</legend>
              <div className="flex flex-wrap gap-6">
                {GENDER_CHOICES.map((g) => (
                  <label key={g.value} className="flex items-center gap-2 text-sm text-text-primary">
                    <input
                      type="radio"
                      name="contact-gender"
                      value={g.value}
                      checked={form.gender === g.value}
                      onChange={() => set('gender')(g.value)}
                      className="accent-accent-primary"
                    />
                    {g.label}
                  </label>
                ))}
              </div>
            </fieldset>
            <div className="grid gap-4 md:grid-cols-3">
              <TextField id="contact-first-name" label="Voornaam" placeholder="Bijv. Jan" required value={form.firstName} onChange={set('firstName')} />
              <TextField id="contact-middle-name" label="Tussenvoegsel" placeholder="van de" value={form.middleName} onChange={set('middleName')} />
              <TextField id="contact-last-name" label="Achternaam" placeholder="Bijv. Vries" required value={form.lastName} onChange={set('lastName')} />
            </div>
          </div>
        </SectionCard>

        <SectionCard icon={<Briefcase size={20} />} title="Contactgegevens">
          <div className="space-y-4">
            <TextField
              id="contact-role"
              label="Functie"
              placeholder="Bijv. Marketing Manager"
              icon={<Briefcase size={16} />}
              value={form.role}
              onChange={set('role')}
            />
            <TextField
              id="contact-email"
              type="email"
              label="Direct e-mailadres"
              placeholder="jan@voorbeeld.nl"
              icon={<Mail size={16} />}
              value={form.email}
              onChange={set('email')}
            />
            <TextField
              id="contact-phone"
              type="tel"
              label="Mobiel nummer"
              placeholder="06 123 456 78"
              icon={<Phone size={16} />}
              value={form.phone}
              onChange={set('phone')}
            />
          </div>
        </SectionCard>

        <SectionCard icon={<Settings size={20} />} title="Voorkeuren">
          <div className="space-y-4">
            <CheckField
              id="contact-primary"
              label="Primaire contactpersoon"
              help="Deze persoon is het eerste aanspreekpunt voor deze relatie."
              checked={form.isPrimary}
              onChange={set('isPrimary')}
            />
            <CheckField
              id="contact-invoices"
              label="Ontvangt facturen"
              help="Stuur facturen en betalingsherinneringen direct naar dit e-mailadres."
              checked={form.receivesInvoices}
              onChange={set('receivesInvoices')}
            />
          </div>
        </SectionCard>
      </form>
    </FrontFrame>
  );
}
