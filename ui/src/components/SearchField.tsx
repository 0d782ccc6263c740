import { Search } from 'lucide-react';

interface SearchFieldProps {
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
}

/** The search box of a list page; the menu's search shortcut finds it by `data-search-input`. */
export function SearchField({ placeholder, value, onChange }: SearchFieldProps) {
  return (
    <div className="relative min-w-[16rem] flex-1">
      <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-text-muted" />
      <input
        type="text"
        data-search-input
        aria-label="Zoeken"
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.target.value)}
        className="w-full py-2 pr-3 pl-9"
      />
    </div>
  );
}
