-- The outside bus-ticketing system as far as the ticket client sees it:
-- tickets, and the function that voids a ticket at a place of passage and
-- returns how many tickets it voided. A number sold twice voids two.
CREATE TABLE karta (
  id serial PRIMARY KEY,
  broj text NOT NULL,
  ponistena boolean NOT NULL DEFAULT false,
  mjesto integer
);

CREATE OR REPLACE FUNCTION public.peron_prolaz(p_broj text, p_mjesto integer) RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
  voided integer;
BEGIN
  UPDATE karta SET ponistena = true, mjesto = p_mjesto WHERE broj = p_broj AND NOT ponistena;
  GET DIAGNOSTICS voided = ROW_COUNT;
  RETURN voided;
END
$$;
