import type { HTMLAttributes, ReactNode } from 'react';

interface CardProps extends HTMLAttributes<HTMLDivElement> {
  children: ReactNode;
}

export function Card({ children, className = '', onClick, ...rest }: CardProps) {
  return (
    <div className={`card p-6 ${onClick ? 'cursor-pointer' : ''} ${className}`} onClick={onClick} {...rest}>
      {children}
    </div>
  );
}
