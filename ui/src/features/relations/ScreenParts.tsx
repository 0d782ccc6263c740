import type { ReactNode } from 'react';
import { Card } from '../../components/Card';

/** A card with an icon and a heading, optionally with a control at the right of the heading. */
export function SectionCard({ icon, title, action, children }: { icon: ReactNode; title: string; action?: ReactNode; children: ReactNode }) {
  return (
    <Card>
      <div className="mb-4 flex items-center justify-between gap-3">
        <h2 className="flex items-center gap-2 text-lg font-semibold text-text-primary">
          <span className="text-accent-primary">{icon}</span>
          {title}
        </h2>
        {action}
      </div>
      {children}
    </Card>
  );
}

interface TextFieldProps {
  id: string;
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  type?: 'text' | 'email' | 'tel';
  required?: boolean;
  icon?: ReactNode;
  help?: string;
  className?: string;
}

/** A labelled field that writes every keystroke into the form as typed. */
export function TextField({ id, label, value, onChange, placeholder, type = 'text', required, icon, help, className = '' }: TextFieldProps) {
  return (
    <div className={className}>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-text-primary">
        {label}
      </label>
      <div className="relative">
        {icon && <span className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-text-muted">{icon}</span>}
        <input
          id={id}
          type={type}
          required={required}
          placeholder={placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
          className={`w-full py-2 pr-3 ${icon ? 'pl-10' : 'pl-3'}`}
        />
      </div>
      {help && <p className="mt-1 text-xs text-text-muted">{help}</p>}
    </div>
  );
}

export function CheckField({ id, label, checked, onChange, help }: { id: string; label: string; checked: boolean; onChange: (checked: boolean) => void; help?: string }) {
  return (
    <div className="flex items-start gap-3">
      <input
        id={id}
        type="checkbox"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        className="mt-0.5 h-4 w-4 accent-accent-primary"
      />
      <div>
        <label htmlFor={id} className="text-sm font-medium text-text-primary">
          {label}
        </label>
        {help && <p className="text-xs text-text-muted">{help}</p>}
      </div>
    </div>
  );
}

/** The full-window frame of an editor or detail screen: its bar, then a scrolling column. */
export function FrontFrame({ screen, bar, title, wide = false, children }: { screen: string; bar: ReactNode; title: string; wide?: boolean; children: ReactNode }) {
  return (
    <div data-testid={`front-${screen}`} className="flex h-screen flex-col bg-bg">
      {bar}
      <div className="min-h-0 flex-1 overflow-y-auto p-6">
        <div className={`mx-auto space-y-6 ${wide ? 'max-w-6xl' : 'max-w-3xl'}`}>
          <h1 className="text-2xl font-semibold text-text-primary">{title}</h1>
          {children}
        </div>
      </div>
    </div>
  );
}

/** A small upper-case caption over a value, as the detail cards show their fields. */
export function InfoLine({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <p className="text-xs font-medium tracking-wide text-text-muted">{label}</p>
      <div className="mt-1 text-sm text-text-primary">{children}</div>
    </div>
  );
}

/** An e-mail address or phone number on a detail card, as a link to the mail or phone program. */
export function ContactLink({ href, icon, children }: { href: string; icon: ReactNode; children: ReactNode }) {
  return (
    <a href={href} className="flex items-center gap-2 text-accent-primary hover:underline">
      {icon}
      {children}
    </a>
  );
}
