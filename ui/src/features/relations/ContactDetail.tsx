import { Briefcase, CircleCheck, Mail, Pencil, Phone, Settings, Square, StickyNote, Trash2, User } from 'lucide-react';
import { useEffect, useState } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { deleteBusinessContact, getBusinessContacts } from '../../lib/commands';
import type { FrontProps } from '../../lib/navigation';
import type { BusinessContact } from '../../lib/types';
import { fullName, genderLabels } from './contactForm';
import { confirmedDelete } from './feedback';
import { ContactLink, FrontFrame, InfoLine, SectionCard } from './ScreenParts';

function Preference({ on, label, help }: { on: boolean; label: string; help: string }) {
  return (
    <div className="flex items-start gap-3" data-checked={on}>
      {on ? (
        <CircleCheck size={20} className="shrink-0 text-success" aria-label="Ja" />
      ) : (
        <Square size={20} className="shrink-0 text-text-muted" aria-label="Nee" />
      )}
      <div>
        <p className="text-sm font-medium text-text-primary">{label}</p>
        <p className="text-xs text-text-muted">{help}</p>
      </div>
    </div>
  );
}

/** One contact person of a relation, to edit or delete. */
export function ContactDetail({ record, dispatch }: FrontProps<'contact_detail'>) {
  const { contact: handed, business } = record;
  const [contact, setContact] = useState<BusinessContact>(handed);

  useEffect(() => {
    let live = true;
    setContact(handed);
    getBusinessContacts(business.id)
      .then((list) => {
        const fresh = list.find((c) => c.id === handed.id);
        if (live && fresh) setContact(fresh);
      })
      .catch((e: unknown) => console.error('Failed to load contact:', e));
    return () => {
      live = false;
    };
  }, [handed, business.id]);

  const close = () => dispatch({ type: 'close', screen: 'contact_detail' });

  async function remove() {
    if (!(await confirmedDelete('Contact verwijderen?', () => deleteBusinessContact(handed.id)))) return;
    // A fresh copy makes the relation detail beneath read its contacts again.
    dispatch({ type: 'open', screen: 'business_detail', record: { ...business } });
    close();
  }

  const gender = contact.gender ? genderLabels[contact.gender] : undefined;

  return (
    <FrontFrame
      screen="contact_detail"
      title={fullName(contact)}
      bar={
        <ActionBar
          onBack={close}
          actions={[
            {
              id: 'edit',
              label: 'Bewerken',
              icon: <Pencil size={16} />,
              align: 'right',
              onClick: () => dispatch({ type: 'open', screen: 'contact_editor', record: { contact, businessId: business.id } }),
            },
            { id: 'delete', label: 'Verwijderen', icon: <Trash2 size={16} />, align: 'right', variant: 'danger', onClick: remove },
          ]}
        />
      }
    >
      <SectionCard icon={<User size={20} />} title="Persoonlijke gegevens">
        <div className="grid gap-4 md:grid-cols-2">
          {gender && <InfoLine label="GESLACHT">{gender}</InfoLine>}
          <InfoLine label="VOORNAAM">{contact.first_name}</InfoLine>
          {contact.middle_name && <InfoLine label="TUSSENVOEGSEL">{contact.middle_name}</InfoLine>}
          <InfoLine label="ACHTERNAAM">{contact.last_name}</InfoLine>
        </div>
      </SectionCard>

      <SectionCard icon={<Briefcase size={20} />} title="Contactgegevens">
        <div className="grid gap-4 md:grid-cols-2">
          {contact.role && <InfoLine label="FUNCTIE">{contact.role}</InfoLine>}
          {contact.email && (
            <InfoLine label="E-MAILADRES">
              <ContactLink href={`mailto:${contact.email}`} icon={<Mail size={14} />}>
                {contact.email}
              </ContactLink>
            </InfoLine>
          )}
          {contact.phone && (
            <InfoLine label="TELEFOONNUMMER">
              <ContactLink href={`tel:${contact.phone}`} icon={<Phone size={14} />}>
                {contact.phone}
              </ContactLink>
            </InfoLine>
          )}
        </div>
      </SectionCard>

      <SectionCard icon={<Settings size={20} />} title="Voorkeuren">
        <div className="space-y-4">
          <Preference on={contact.is_primary} label="Primaire contactpersoon" help="Deze persoon is het eerste aanspreekpunt voor deze relatie." />
          <Preference
            on={contact.receives_invoices}
            label="Ontvangt facturen"
            help="Stuur facturen en betalingsherinneringen direct naar dit e-mailadres."
          />
        </div>
      </SectionCard>

      {contact.notes && (
        <SectionCard icon={<StickyNote size={20} />} title="Notities">
          <p className="text-sm whitespace-pre-wrap text-text-primary">{contact.notes}</p>
        </SectionCard>
      )}
    </FrontFrame>
  );
}
